#pragma once
#include <QColor>
#include <QSize>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace lv {

// The start-up splash: checks the agreement, steps a hidden progress every
// 100 ms, checks the support files at 65 and hands over at 100.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen();

    // The client area inside the border, and the border's colour.
    static QSize ClientSize();
    static QColor BorderColour();

    // Centred, in front of every other window, shown without activation.
    void Form_Load();
    // The agreement check; runs when the splash is first shown.
    void Form_Activate();
    // One progress step.
    void Timer4_Timer();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label11;
    QProgressBar* P;
    QLabel* Label3;
    QTimer* Timer4;

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void checkSupportFiles();
    void finish();
    void closeAndShowAgreement();
};

// The first window after start-up: the splash, shown and activated.
SplashScreen* ShowSplash();
// The agreement window, shown modally.
void ShowAgreement();

}  // namespace lv
