#pragma once
// A card layout is data: bands of controls placed in twips, filled from the
// rows of a run by field name. One renderer draws it on any paged device.
#include "platform/Database.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace lv::report {

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double points = 8.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

enum class LineStyle { Solid, DashDot };

enum class ControlKind {
    Label,    // fixed caption
    TextBox,  // takes a field of the row by name (letter case ignored)
    Image,    // picture
    Line,     // straight line from the rect's top-left to its bottom-right
    Shape,    // rectangle outline / fill
};

struct Control {
    QString name;  // as the layout names it; looked up without regard to case
    ControlKind kind = ControlKind::Label;
    QRectF twips;  // left, top, width, height within its band
    QString caption;
    QString field;
    FontSpec font;
    QColor foreColor = Qt::black;
    QColor backColor = Qt::white;
    bool backTransparent = true;
    bool border = false;
    double lineWidthTwips = 15;
    LineStyle lineStyle = LineStyle::Solid;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QImage picture;
    bool stretchPicture = true;
    bool visible = true;
    // A text too wide for its box is drawn smaller, down to this share of its
    // size, before it is cut (at a word, never inside a number; see TextFit.h);
    // 1 = never smaller.
    double shrinkLimit = 1.0;
    // The card of the row it belongs to, counted from 0 (see Band::cardFields);
    // -1: the row as a whole (the cut line between rows).
    int card = -1;
};

struct Band {
    QString name;
    double heightTwips = 0;
    std::vector<Control> controls;
    // A row may print several cards side by side, one voucher each: per card,
    // the field that holds its voucher. A card whose field is Null or blank
    // has no voucher and prints nothing at all, not even its fixed texts.
    QStringList cardFields;
};

struct Layout {
    QString name;     // "DUser", "DUser2", ...
    QString caption;  // the run's title
    QString table;    // the voucher table it is bound to
    double leftMarginTwips = 0;
    double rightMarginTwips = 0;
    double topMarginTwips = 0;
    double bottomMarginTwips = 0;
    double widthTwips = 0;  // the report's width
    bool landscape = false;
    int rowsPerPage = 0;  // whole card rows a page holds; 0 = as many as fit
    // Printed on stock made for the layout's own positions (pre-printed
    // paper): it prints exactly there, never moved or shrunk to fit a printer.
    bool preprinted = false;
    Band pageHeader;
    Band detail;  // one card row per voucher-table row
    Band pageFooter;

    // Every control of every band, found without regard to case; nullptr when absent.
    Control* control(const QString& name);
    const Control* control(const QString& name) const;
    // A band by name ("Section1" is the detail band), without regard to case.
    Band* section(const QString& name);
};

// A run: a fresh copy of a layout bound to the rows it prints.
struct ReportRun {
    Layout layout;
    ResultSet rows;
    // What the run holds, in a few words for an export's file name, as the
    // one who made the run names it; empty: the layout's name stands in.
    QString subject = {};
};

// The file name an export of `run` offers: what the cards are and when,
// "<subject> <yyyy-MM-dd>.pdf". Characters a file name cannot hold become "_".
QString ExportFileName(const ReportRun& run, const QDate& day);

}  // namespace lv::report
