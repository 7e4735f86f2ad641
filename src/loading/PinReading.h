#pragma once
// Reading the units of a PIN file: whole lines, or for the MTN networks items
// that end at a comma or at the line end. Lines end at LF, CRLF or CR.
#include "platform/TextLines.h"

#include <QString>

namespace lv {

class PinFile {
public:
    // Opens the path exactly as given; see isOpen() and error().
    explicit PinFile(const QString& path);

    bool isOpen() const { return reader_.isOpen() && error_.isEmpty(); }
    // The system's description of why the file could not be opened.
    QString error() const { return error_.isEmpty() ? reader_.error() : error_; }

    // True when no further unit can be read; tested before each read.
    bool AtEnd();
    // The next line without its end ("AIRTEL", "ETISALAT", "GLO", "VISAFONE").
    QString ReadPinLine();
    // The next item of an "MTN" or "MTNN" file. An item ends at a comma or at
    // the line end; one that begins with a double quote runs to the next
    // double quote (commas included), and what follows the closing quote up
    // to the comma or line end is passed over. A line end always ends an item.
    QString ReadMtnItem();

private:
    TextLineReader reader_;
    QString error_;
    // A comma was read: one more item follows, even at the end of the file.
    bool itemPending_ = false;
};

}  // namespace lv
