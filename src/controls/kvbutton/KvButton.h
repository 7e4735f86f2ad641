#pragma once
#include <QPushButton>

namespace lv {

// The push button every window uses. A caption's "&" marks its access key.
class KvButton : public QPushButton {
    Q_OBJECT
public:
    explicit KvButton(QWidget* parent = nullptr);
    KvButton(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }

Q_SIGNALS:
    // Raised by a mouse click, Enter or Space while focused, or the access key.
    void Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace lv
