#pragma once
// The PIN loading window: picks a network's PIN file, a batch index and a
// mode (the whole file or a range of running numbers) and loads the file.
#include "loading/LoadingWindowBase.h"

namespace lv {

class LoadingWindow : public LoadingWindowBase {
    Q_OBJECT
public:
    explicit LoadingWindow(const Session& session, QWidget* parent = nullptr);

    // Handlers, public so tests can drive them as the events would.
    void LoadPinFile();   // "&Load PINs"
    void Timer1_Timer();  // the completion, 2.5 s after a load

    QRadioButton* OptMT10;

Q_SIGNALS:
    // Refresh replaced this window by a fresh one, shown modeless.
    void Reopened(lv::LoadingWindow* fresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void kvbutton3_Click();
    void kvbutton_Click();
    void Text1_GotFocus();
    void Text1_Change();
};

// "Import PIN File": shows LoadingWindow modally and returns when it is closed by
// Done, or by Refresh, which leaves a fresh modeless window open.
void ShowLoadingWindow(QWidget* parent, const Session& session);

}  // namespace lv
