/*
 * Adapts a window's range controls to the RangeInputsView that RangeInputs reads and writes
 * through. bind must run before any other member, since every accessor dereferences the stored
 * control pointers. It wraps both boxes in TypedBox, so typing calls Typed and a settled edit
 * calls StartChanged or EndChanged. The bounds are held as numbers and handed back as text.
 */
#include "printing/RangeControls.h"

#include "controls/updown/UpDown.h"
#include "ui/TypedBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace lv::printing {

void RangeControls::bind(const Controls& controls, RangeInputs& inputs)
{
    c_ = controls;
    inputs_ = &inputs;
    // Both callbacks reach the rules through inputs_, so the RangeInputs passed in must outlive
    // this view.
    start_ = TypedBox::Bind(
        c_.start, [this] { inputs_->Typed(); }, [this] { inputs_->StartChanged(); });
    end_ = TypedBox::Bind(
        c_.end, [this] { inputs_->Typed(); }, [this] { inputs_->EndChanged(); });
}

void RangeControls::commit()
{
    start_->commit();
    end_->commit();
}

void RangeControls::setEnabled(bool on)
{
    // Only the boxes and their up-downs switch; the two check boxes and the count label keep their
    // state.
    for (QWidget* w : {static_cast<QWidget*>(c_.start), static_cast<QWidget*>(c_.startStep),
                       static_cast<QWidget*>(c_.end), static_cast<QWidget*>(c_.endStep)})
        w->setEnabled(on);
}

void RangeControls::write(QLineEdit* box, const QString& text)
{
    // Under Rewrite even an unchanged text is set again, and a program write runs that box's rules
    // at once, so a write from RangeInputs can re-enter it.
    if (sameText_ == SameText::Skip && box->text() == text) return;
    box->setText(text);
}

QString RangeControls::startText() const { return c_.start->text(); }
QString RangeControls::endText() const { return c_.end->text(); }
void RangeControls::writeStart(const QString& text) { write(c_.start, text); }
void RangeControls::writeEnd(const QString& text) { write(c_.end, text); }
bool RangeControls::wholeTicked() const { return c_.whole->isChecked(); }
void RangeControls::tickRange() { c_.range->setChecked(true); }
void RangeControls::setCountLabel(const QString& text) { c_.count->setText(text); }
// Both read "0" until setBounds runs.
QString RangeControls::lastPrintedText() const { return QString::number(lastPrinted_); }
QString RangeControls::upperText() const { return QString::number(upper_); }

void RangeControls::setBounds(qint64 lastPrinted, qint64 upper)
{
    lastPrinted_ = lastPrinted;
    upper_ = upper;
}

}  // namespace lv::printing
