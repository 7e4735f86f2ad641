#include "printing/RangeControls.h"

#include "controls/updown/UpDown.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace lv::printing {

void RangeControls::bind(const Controls& controls, RangeInputs& inputs)
{
    c_ = controls;
    inputs_ = &inputs;
    // Typing leaves a box modified until it is written again or committed.
    QObject::connect(c_.start, &QLineEdit::textChanged, c_.start, [this] {
        c_.start->isModified() ? inputs_->Typed() : inputs_->StartChanged();
    });
    QObject::connect(c_.end, &QLineEdit::textChanged, c_.end, [this] {
        c_.end->isModified() ? inputs_->Typed() : inputs_->EndChanged();
    });
    QObject::connect(c_.start, &QLineEdit::editingFinished, c_.start, [this] { commit(c_.start); });
    QObject::connect(c_.end, &QLineEdit::editingFinished, c_.end, [this] { commit(c_.end); });
}

void RangeControls::commit()
{
    commit(c_.start);
    commit(c_.end);
}

void RangeControls::commit(QLineEdit* box)
{
    if (!box->isModified()) return;
    box->setModified(false);
    box == c_.start ? inputs_->StartChanged() : inputs_->EndChanged();
}

void RangeControls::setEnabled(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(c_.start), static_cast<QWidget*>(c_.startStep),
                       static_cast<QWidget*>(c_.end), static_cast<QWidget*>(c_.endStep)})
        w->setEnabled(on);
}

void RangeControls::write(QLineEdit* box, const QString& text)
{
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
QString RangeControls::lastPrintedText() const { return c_.lastPrinted->text(); }
QString RangeControls::upperText() const { return c_.upper->text(); }

}  // namespace lv::printing
