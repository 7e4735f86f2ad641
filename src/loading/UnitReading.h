#pragma once
// One reading of a PIN file for a load: one thread cuts the file into units
// (PinFile, which alone touches the file), a few others parse the units, a
// block of them at a time, and the load's thread takes the blocks in file
// order. The load's thread has the database to itself: what it is handed is
// ready to note or to store, and the blocks' storage is used again rather
// than freed on another thread.
#include "loading/LoadedBefore.h"
#include "loading/PinReading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lv {

// A unit of the file as parsed.
struct ParsedUnit {
    enum class Kind : std::uint8_t {
        Voucher,
        Blank,   // no voucher, and nothing a voucher could be
        Misfit,  // neither: its line is named
    };
    Kind kind = Kind::Misfit;
    bool endsLine = true;  // the last unit of its line
    // A voucher's keys: every one at the first reading, asRead alone at the
    // second, which stores the voucher's texts in the block (bytes()).
    LoadedBefore::Keys keys;
    qsizetype at = 0;  // its PIN, serial and denomination, one after another
    qsizetype pinSize = 0, serialSize = 0, denomSize = 0;
};

// Units as read, then as parsed.
class UnitBlock {
public:
    // The units as read, each byte one Latin-1 character.
    std::size_t size() const { return ends_.size(); }
    QByteArrayView unit(std::size_t i) const
    {
        const qsizetype from = i ? ends_[i - 1] : 0;
        return QByteArrayView(text_.constData() + from, ends_[i] - from);
    }
    bool endsLine(std::size_t i) const { return endsLine_[i] != 0; }

    // What the parse made of them, one for each unit.
    std::vector<ParsedUnit> parsed;
    // The texts the parsed units point into.
    QByteArray texts;
    // A parsed voucher's texts, UTF-8.
    QByteArrayView pin(const ParsedUnit& u) const { return textAt(u.at, u.pinSize); }
    QByteArrayView serial(const ParsedUnit& u) const { return textAt(u.at + u.pinSize, u.serialSize); }
    QByteArrayView denom(const ParsedUnit& u) const { return textAt(u.at + u.pinSize + u.serialSize, u.denomSize); }

private:
    friend class UnitReader;
    QByteArrayView textAt(qsizetype at, qsizetype size) const { return QByteArrayView(texts.constData() + at, size); }
    void clear()
    {
        text_.resize(0);
        ends_.clear();
        endsLine_.clear();
        parsed.clear();
        texts.resize(0);
        error_ = nullptr;
        state_ = State::Free;
    }

    QByteArray text_;
    std::vector<qsizetype> ends_;
    std::vector<std::uint8_t> endsLine_;
    std::exception_ptr error_;  // what the parse threw
    enum class State { Free, Cut, Parsing, Parsed } state_ = State::Free;
};

class UnitReader {
public:
    // Fills block.parsed (and block.texts) from the block's units; runs on
    // the parsing threads, several blocks at once.
    using Parse = std::function<void(UnitBlock& block)>;
    // Told how many units were cut so far, every `progressEvery`, on the cutting thread.
    using Progress = std::function<void(qint64 unitsRead)>;

    // Starts the reading at once: MTN items (`byItem`) or lines. Throws
    // PinFileError when no thread can be started (nothing is read then).
    UnitReader(PinFile& file, bool byItem, Parse parse, Progress progress = {}, qint64 progressEvery = 4096,
               int parsers = ParsersToUse(), std::size_t unitsAtATime = 2048);
    // Stops the reading and waits for its threads.
    ~UnitReader();
    UnitReader(const UnitReader&) = delete;
    UnitReader& operator=(const UnitReader&) = delete;

    // The next block, in file order, valid until the next call; nullptr
    // once the file is read to its end. Throws what the parse of that block
    // threw, and once every block cut before it was taken, what the cutting
    // threw (PinFileError when the file could not be read whole).
    const UnitBlock* next();

    // Threads to parse with: a few, leaving cores to the engine and the cutting.
    static int ParsersToUse();

private:
    void cut();
    void parseBlocks();
    void stopAll() noexcept;

    PinFile& file_;
    const bool byItem_;
    const Parse parse_;
    const Progress progress_;
    const qint64 progressEvery_;
    const std::size_t unitsAtATime_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<UnitBlock>> blocks_;
    std::vector<UnitBlock*> free_;
    std::deque<UnitBlock*> order_;  // cut, in file order, not yet handed out
    UnitBlock* held_ = nullptr;     // handed to the load's thread
    bool cutDone_ = false, stop_ = false;
    std::exception_ptr cutError_;
    std::vector<std::thread> parsers_;
    std::thread cutter_;
};

}  // namespace lv
