/*
 * Computes item cells on the strip and in the chevron popup by walking the items from the first
 * and wrapping after each full row. RunLayout places every button, moves run-mode buttons whose
 * strip cell passes the right edge into the popup list, and sizes the popup. HitTest walks the
 * same rows to find the item under a point. Dividing by a row length of 0 throws DivisionByZero,
 * which RunLayout absorbs.
 */
#include "toolbar/ToolbarLayout.h"

namespace lv::toolbar {

namespace {

struct Margins {
    int left;
    int top;
};

Margins MarginsFor(const ToolbarModel& m, bool inPopup)
{
    // A border, or being in the popup, shifts every cell 2 pixels right and 5 down.
    return (m.BorderStyle != 0 || inPopup) ? Margins{2, 5} : Margins{0, 0};
}

int RowLength(const ToolbarModel& m, bool inPopup) { return inPopup ? m.ButtonsPerRow_Chev : m.ButtonsPerRow; }

bool IsSeparator(const ToolbarModel& m, int k)
{
    return k >= 1 && k <= int(m.Buttons.size()) && m.Buttons[size_t(k - 1)].Type == TYP_Seperator;
}

int ItemWidth(const ToolbarModel& m, int k, bool inPopup)
{
    // In the popup, k counts slots rather than buttons, so the separator width applies only on the
    // strip.
    return (!inPopup && IsSeparator(m, k)) ? m.ButtonsSeperatorWidth : m.ButtonsWidth;
}

int Mod(int a, int b)
{
    if (b == 0) throw ToolbarError::DivisionByZero();
    return a % b;
}

int Div(int a, int b)
{
    if (b == 0) throw ToolbarError::DivisionByZero();
    return a / b;  // truncates toward zero
}

}  // namespace

QPoint GetButtonPosition(const ToolbarModel& m, int n, bool inPopup)
{
    const int row = RowLength(m, inPopup);
    const Margins mg = MarginsFor(m, inPopup);
    int left = mg.left;
    int top = mg.top;
    // Example with 3 per row, width 20 and no margins: the row breaks after item 3, so item 5 gets
    // (20, ButtonsHeight).
    for (int k = 1; k <= n - 1; ++k) {
        left += ItemWidth(m, k, inPopup);
        if (Mod(k, row) == 0) {
            top += m.ButtonsHeight;
            left = mg.left;
        }
    }
    return {left, top};
}

int HitTest(const ToolbarModel& m, int x, int y, bool inPopup)
{
    const int row = RowLength(m, inPopup);
    const Margins mg = MarginsFor(m, inPopup);
    int rowTop = mg.top;
    int rowBottom = mg.top;
    int left = mg.left;
    // The loop runs to Button_Count in popup mode too. Boundary pixels belong to no item, because
    // the tests are strict.
    for (int k = 1; k <= m.Button_Count; ++k) {
        if (Mod(k - 1, row) == 0) {
            rowTop = k == 1 ? mg.top : rowBottom;
            rowBottom = rowTop + m.ButtonsHeight;
            left = mg.left;
        }
        const int right = left + ItemWidth(m, k, inPopup);
        if (left < x && x < right && rowTop < y && y < rowBottom) return k;
        left = right;
    }
    return -1;
}

LayoutOutcome RunLayout(ToolbarModel& m, int innerWidth)
{
    LayoutOutcome out;
    if (m.Button_Count == 0) return out;
    try {
        const int rows = Div(m.Button_Count - 1, m.ButtonsPerRow) + 1;
        // 7 buttons at 3 per row give 3 rows. heightSet is set before the loop, so the height is
        // still returned if a later division throws.
        out.height = rows * m.ButtonsHeight + (m.BorderStyle != 0 ? 7 : 0);
        out.heightSet = true;
        m.ChevronItems.clear();
        for (int n = 1; n <= m.Button_Count; ++n) {
            ButtonInfo& b = m.button(n);
            QPoint cell = GetButtonPosition(m, n, false);
            // Overflow is tested on the button's strip cell. With innerWidth 100 and ButtonsWidth
            // 20, a button goes to the popup when its cell starts past x 68.
            const bool overflow = b.Type == TYP_Button && m.ShowChevron &&
                                  innerWidth - kChevronReserve < cell.x() + m.ButtonsWidth && m.runMode;
            if (overflow) {
                m.ChevronItems.append(n);
                cell = GetButtonPosition(m, int(m.ChevronItems.size()), true);
            }
            b.InChevron = overflow;
            b.Left = cell.x();
            b.Top = cell.y();
        }
        if (!m.ChevronItems.isEmpty()) {
            const int c = int(m.ChevronItems.size());
            const int perRow = m.ButtonsPerRow_Chev;
            const int width = (c < perRow ? c : perRow) * m.ButtonsWidth + 4;
            // For 5 popup items at 3 per row, the popup is 3 * ButtonsWidth + 4 wide and 2 *
            // ButtonsHeight + 7 high.
            const int height = (Div(c - 1, perRow) + 1) * m.ButtonsHeight + 7;
            m.ChevronSize = QSize(width, height);
        }
    } catch (const ToolbarError&) {
        // A row length of 0: the pass goes on with fitting and redrawing.
    }
    m.BackgroundCached = false;
    return out;
}

}  // namespace lv::toolbar
