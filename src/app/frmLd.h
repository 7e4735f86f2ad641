#pragma once
#include <QWidget>

namespace lv {

// Hidden for the whole run. It applied a window skin on the original
// platform; we ship no skin engine, so its steps do nothing.
class frmLd : public QWidget {
    Q_OBJECT
public:
    explicit frmLd(QWidget* parent = nullptr);
    void Form_Load();
};

}  // namespace lv
