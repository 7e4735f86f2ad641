#pragma once
// A text box whose rules wait for the operator to finish typing: every range
// box of the program (the loading, printing and re-printing windows) keeps
// what is typed, key by key, and its rules (a start of nothing raised, an end
// held at the stock) apply once the operator is done with it.
#include <QObject>
#include <functional>

class QLineEdit;

namespace lv {

class TypedBox : public QObject {
public:
    // Binds `box`, which owns the binding. `rules` runs whenever the program
    // writes the box, and, after the operator typed in it, when the operator
    // leaves the box or presses Enter there, or at commit(); never while
    // typing (a rule applied to the first digit of "100" rewrote the whole
    // number). `typed` runs after each key that changed the text; may be empty.
    static TypedBox* Bind(QLineEdit* box, std::function<void()> typed, std::function<void()> rules);

    // Runs the rules of a box typed in and not left yet: what a command reads
    // is the box as its rules hold it. Does nothing when nothing was typed.
    void commit();

private:
    TypedBox(QLineEdit* box, std::function<void()> typed, std::function<void()> rules);

    QLineEdit* box_;
    std::function<void()> typed_;
    std::function<void()> rules_;
};

}  // namespace lv
