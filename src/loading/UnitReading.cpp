/*
 * Runs one reading of a PIN file on several threads. A pool of blocks moves from free_ to order_
 * once the cutting thread has filled one, then from Cut through Parsing to Parsed on a parsing
 * thread, and back to free_ when next() is called again. One mutex guards every state and list,
 * and one condition variable wakes all sides on each change. Blocks may be parsed out of order,
 * but next() waits for the front of order_, so the load always takes them in file order.
 */
#include "loading/UnitReading.h"

#include <algorithm>
#include <system_error>

namespace lv {

namespace {

// Blocks cut and not yet taken, a few for each parsing thread.
constexpr std::size_t kBlocksPerParser = 4;

// Turns a failure to start a thread into the PinFileError the constructor promises, so a caller
// catches one error type.
PinFileError NoThread(const std::system_error& e)
{
    return PinFileError(QStringLiteral("The file could not be read: %1").arg(QString::fromLocal8Bit(e.what())));
}

}  // namespace

int UnitReader::ParsersToUse()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, and then cores - 2 is -2 and the clamp still gives 1.
    // Eight cores give 3 and four cores give 2.
    return std::clamp(cores - 2, 1, 3);
}

UnitReader::UnitReader(PinFile& file, bool byItem, Parse parse, Progress progress, qint64 progressEvery,
                       int parsers, std::size_t unitsAtATime)
    : file_(file),
      byItem_(byItem),
      parse_(std::move(parse)),
      progress_(std::move(progress)),
      progressEvery_(std::max<qint64>(progressEvery, 1)),
      unitsAtATime_(std::max<std::size_t>(unitsAtATime, 1))
{
    parsers = std::max(parsers, 1);
    // The pool holds four blocks for each parser, so two parsers get 8 blocks. The cutting thread
    // waits once all of them are taken, which bounds how much of the file is held at once.
    for (std::size_t i = 0; i < kBlocksPerParser * static_cast<std::size_t>(parsers); ++i) {
        blocks_.push_back(std::make_unique<UnitBlock>());
        free_.push_back(blocks_.back().get());
    }
    // Fewer parsing threads than asked for still read the file; none cannot.
    for (int i = 0; i < parsers; ++i) {
        try {
            parsers_.emplace_back([this] { parseBlocks(); });
        } catch (const std::system_error& e) {
            if (parsers_.empty()) throw NoThread(e);
            break;
        }
    }
    try {
        cutter_ = std::thread([this] { cut(); });
    } catch (const std::system_error& e) {
        // A throwing constructor runs no destructor, so the parsing threads already started are
        // stopped and joined here. Without this, their joinable std::thread objects would end the
        // program when destroyed.
        stopAll();
        throw NoThread(e);
    }
}

UnitReader::~UnitReader() { stopAll(); }

void UnitReader::stopAll() noexcept
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (cutter_.joinable()) cutter_.join();
    for (std::thread& t : parsers_)
        if (t.joinable()) t.join();
}

const UnitBlock* UnitReader::next()
{
    std::unique_lock lock(mutex_);
    // The block handed out last is finished with once next() is called again. It is emptied and
    // returned to the pool, which wakes a cutter waiting for a free block.
    if (held_) {
        held_->clear();
        free_.push_back(std::exchange(held_, nullptr));
        changed_.notify_all();
    }
    // Waits for the oldest block cut, even when later ones are already parsed. The end comes only
    // when nothing is queued and the cutting has finished.
    changed_.wait(lock, [this] {
        return (!order_.empty() && order_.front()->state_ == UnitBlock::State::Parsed) || (order_.empty() && cutDone_);
    });
    if (order_.empty()) {
        // The cutting error is handed out once, after every block cut before it; a further call
        // then returns nullptr.
        if (cutError_) std::rethrow_exception(std::exchange(cutError_, nullptr));
        return nullptr;
    }
    held_ = order_.front();
    order_.pop_front();
    // The failed block stays held, so the following call still returns it to the pool.
    if (held_->error_) std::rethrow_exception(held_->error_);
    return held_;
}

void UnitReader::cut()
{
    try {
        QByteArray unit;
        qint64 unitsRead = 0;
        while (!file_.AtEnd()) {
            UnitBlock* block = nullptr;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !free_.empty() || stop_; });
                // Returns without setting cutDone_, since after a stop the parsers and stopAll
                // look only at stop_.
                if (stop_) return;
                block = free_.back();
                free_.pop_back();
            }
            while (block->size() < unitsAtATime_ && !file_.AtEnd()) {
                if (byItem_) {
                    block->text_.append(file_.ReadMtnItemView());
                    block->endsLine_.push_back(file_.ItemEndedLine() ? 1 : 0);
                } else {
                    file_.ReadPinLine(unit);
                    block->text_.append(unit);
                    block->endsLine_.push_back(1);
                }
                // ends_ keeps each unit's end offset in text_, so unit(i) spans ends_[i-1] to
                // ends_[i]. For example, units of 3 and 5 bytes give ends 3 and 8.
                block->ends_.push_back(block->text_.size());
                if (++unitsRead % progressEvery_ == 0 && progress_) progress_(unitsRead);
            }
            {
                const std::lock_guard lock(mutex_);
                // Published under the lock only after the block is filled, so no parser sees a
                // block still being written.
                block->state_ = UnitBlock::State::Cut;
                order_.push_back(block);
            }
            changed_.notify_all();
        }
        // Reading stops at a fault as at the end: the blocks cut go first.
        file_.ThrowIfFailed();
    } catch (...) {
        const std::lock_guard lock(mutex_);
        cutError_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        // Set on every path but a stop, so that next() and the parsers can finish.
        cutDone_ = true;
    }
    changed_.notify_all();
}

void UnitReader::parseBlocks()
{
    for (;;) {
        UnitBlock* block = nullptr;
        {
            std::unique_lock lock(mutex_);
            const auto waiting = [this] {
                // The earliest cut block in order_ is taken first, so the block next() waits for
                // tends to be parsed soonest.
                return std::find_if(order_.begin(), order_.end(),
                                    [](const UnitBlock* b) { return b->state_ == UnitBlock::State::Cut; });
            };
            changed_.wait(lock, [&] { return stop_ || cutDone_ || waiting() != order_.end(); });
            if (stop_) return;
            const auto found = waiting();
            // A parser leaves only when the cutting is done and no cut block waits. Blocks still
            // in Parsing belong to other threads.
            if (found == order_.end()) return;  // the cutting is done
            block = *found;
            block->state_ = UnitBlock::State::Parsing;
        }
        try {
            // Runs without the lock, because the Parsing state gives this thread the block alone.
            // A throw is kept in the block and rethrown by next() in its turn.
            parse_(*block);
        } catch (...) {
            block->error_ = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            block->state_ = UnitBlock::State::Parsed;
        }
        changed_.notify_all();
    }
}

}  // namespace lv
