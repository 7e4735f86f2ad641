#pragma once
#include <QWidget>

namespace lv {

// The skin holder: a hidden tool window made at start-up and kept for the
// whole run. Windows keep the desktop's own look, so loading it only hides it.
class SkinHolder : public QWidget {
    Q_OBJECT
public:
    explicit SkinHolder(QWidget* parent = nullptr);
    void Form_Load();
};

}  // namespace lv
