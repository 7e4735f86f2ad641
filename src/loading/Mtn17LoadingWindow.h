#pragma once
// The loading window for 17-digit MTN PIN files (and the comma networks,
// Starcomms included); it stores its vouchers in LoadedPin only.
#include "loading/LoadingWindowBase.h"
#include "loading/NewPinLoader.h"

namespace lv {

class Mtn17LoadingWindow : public LoadingWindowBase {
    Q_OBJECT
public:
    explicit Mtn17LoadingWindow(const Session& session, QWidget* parent = nullptr);

    // "&Load PINs".
    void LoadPinFile();
    // The completion step that Timer1 runs 2.5 s after a run.
    void Timer1_Timer();

    // The window stays open until Done or Refresh closes it.
    void reject() override {}

Q_SIGNALS:
    // Refresh built this fresh window in place of the old one.
    void Refreshed(Mtn17LoadingWindow* fresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void done_();
};

// "Import PIN File (17 Digits MTN)": shows Mtn17LoadingWindow modally and returns when
// Done closes it, or when Refresh leaves a fresh modeless window open.
void ShowNewPinWindow(QWidget* parent, const Session& session);

}  // namespace lv
