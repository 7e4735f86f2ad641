#include "ui/TypedBox.h"

#include <QLineEdit>

namespace lv {

TypedBox::TypedBox(QLineEdit* box, std::function<void()> typed, std::function<void()> rules)
    : QObject(box), box_(box), typed_(std::move(typed)), rules_(std::move(rules))
{
    // Typing leaves the box modified until the program writes it (setText
    // clears the flag) or the rules are committed.
    connect(box_, &QLineEdit::textChanged, this, [this] {
        if (!box_->isModified())
            rules_();
        else if (typed_)
            typed_();
    });
    connect(box_, &QLineEdit::editingFinished, this, &TypedBox::commit);
}

TypedBox* TypedBox::Bind(QLineEdit* box, std::function<void()> typed, std::function<void()> rules)
{
    return new TypedBox(box, std::move(typed), std::move(rules));
}

void TypedBox::commit()
{
    if (!box_->isModified()) return;
    box_->setModified(false);
    rules_();
}

}  // namespace lv
