#pragma once
// The bulk PIN extractor window: converts a dealer's bulk file into the
// staging file and cuts batches of PINs out of it into extract files.
#include "extract/BulkConversion.h"
#include "extract/Extraction.h"
#include "extract/Stock.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace lv {

class KvButton;

class ExtractorWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExtractorWindow(extract::Stock stock, QWidget* parent = nullptr);

    // Event handlers, one per control event, as the controls raise them.
    void Form_Load();
    void NetworkOption_Click(QRadioButton* option);
    void Option2_Click();  // EnC
    void Option1_Click();  // Direct
    void Combo1_GotFocus();
    void Combo2_GotFocus();
    void Text3_GotFocus();
    void PathBox_Change(QLineEdit* box);
    void kvbutton2_Click();   // pick a CSV bulk file
    void kvbutton10_Click();  // pick a TXT bulk file
    void kvbutton4_Click();   // Convert (.CSV)
    void kvbutton9_Click();   // Convert (.TXT)
    void kvbutton1_Click();   // Extract MTN
    void kvbutton5_Click();   // Extract AIRTEL
    void kvbutton6_Click();   // Extract GLO
    void kvbutton7_Click();   // Extract 9MOBILE
    void kvbutton3_Click();   // Close

    // The conversions; true when the file's lines reached the staging file.
    bool ConvertCsv() { return Convert(extract::BulkLayout::Csv); }
    bool ConvertTxt() { return Convert(extract::BulkLayout::Txt); }
    void ExtractPins(extract::ExtractNetwork network);

    const extract::ExtractorPlaces& places() const { return stock_.places(); }

    // Form-level values.
    QString SelectedNetwork;
    QString ExtractMode;
    QString PendingBulkFile;
    QString BulkFilePath;

    QLabel* Image4;
    QLabel* Label3;
    QLabel* Image7;
    QLabel* Label4;
    QRadioButton* Option2;
    QRadioButton* Option1;
    QGroupBox* Frame1;
    QLineEdit* Text1;
    KvButton* kvbutton2;
    KvButton* kvbutton10;
    QLineEdit* Text3;
    QGroupBox* Frame2;
    QRadioButton* OptAir;
    QRadioButton* OptEti;
    QRadioButton* OptGlo;
    QRadioButton* OptMtn;
    QRadioButton* OptStar;
    QRadioButton* OptVisa;
    QFrame* Line2;
    QFrame* Line3;
    QLabel* Label1;
    QComboBox* Combo1;
    QLabel* Label5;
    QComboBox* Combo2;
    QLabel* Label2;
    QLineEdit* Text2;
    QFrame* Line1;
    KvButton* kvbutton1;
    KvButton* kvbutton5;
    KvButton* kvbutton6;
    KvButton* kvbutton7;
    KvButton* kvbutton4;
    KvButton* kvbutton9;
    KvButton* kvbutton3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Convert(extract::BulkLayout layout);
    void PickFile(const QString& filter);
    void Report(const extract::Refusal& refusal);
    // The control that shows a field a refusal names; null for none.
    QWidget* control(extract::ExtractField field) const;

    extract::Stock stock_;
    QString dialogFile_;  // the file dialog keeps its last name when cancelled
};

}  // namespace lv
