/*
 * Helpers the extraction tests share: they build staging lines with serials and PINs of each
 * network's length, read files back, and take a census of where every PIN stands. TakeCensus loads
 * the record of extracted PINs first, counts stock lines the record does not hold as sold, then
 * walks the program folder and the extract folder for records in dated Extract- folders and for
 * leftover files. The two Expect functions judge that census, and ExtractFixture runs the second
 * in TearDown unless a test set pinTwiceOnPurpose or the record cannot be read.
 */
#include "ExtractSupport.h"

#include "extract/BulkConversion.h"
#include "extract/ExtractFileLine.h"
#include "extract/ExtractedRecord.h"
#include "extract/PendingMoves.h"
#include "extract/StockLine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lv::test {

QByteArray StagingLine(const QByteArray& network, int amount, const QByteArray& serial, const QByteArray& pin)
{
    return "BATCH00001," + network + ',' + QByteArray::number(amount) + ".00," + serial + ',' + pin;
}

QByteArray SerialFor(const QByteArray& network, int n)
{
    // The lead digit takes one place of the width, so SerialFor("MTN", 7) is '1', fourteen zeros
    // and 7: sixteen digits; a number wider than width - 1 is not cut, so the serial grows past
    // the network's length.
    const int width = network == "MTN" ? 16 : network == "GLO" ? 15 : network == "AIRTEL" ? 14 : 11;
    // Each network's serials start with their own digit, so no serial is
    // found inside another network's record.
    const char lead = network == "MTN" ? '1' : network == "GLO" ? '3' : network == "AIRTEL" ? '2' : '5';
    return lead + QByteArray::number(n).rightJustified(width - 1, '0');
}

QByteArray PinFor(const QByteArray& network, int n)
{
    // Every PIN starts with '9': 17 digits for MTN, 16 for AIRTEL, 15 for any other name.
    const int width = network == "MTN" ? 17 : network == "AIRTEL" ? 16 : 15;
    return '9' + QByteArray::number(n).rightJustified(width - 1, '0');
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> Lines(const QString& path)
{
    QList<QByteArray> out;
    QByteArray all = ReadAll(path);
    if (all.isEmpty()) return out;
    // Dropping the final CR LF keeps split from giving an empty last line for files written with
    // CR LF after each line; each remaining line then loses its own trailing CR.
    if (all.endsWith("\r\n")) all.chop(2);
    for (const QByteArray& l : all.split('\n')) out.append(l.endsWith('\r') ? l.chopped(1) : l);
    return out;
}

int Mode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // The mask keeps the permission bits with setuid, setgid and sticky; -1 means stat failed.
    return st.st_mode & 07777;
}

Census TakeCensus(const extract::ExtractorPlaces& places, const QString& programFolder)
{
    using namespace extract;
    Census c;
    ExtractedSet extracted;
    // A record that cannot be read returns the census with only the problem set and every count
    // empty.
    if (!extracted.load(places.extracted, c.problem)) return c;
    for (const QByteArray& line : Lines(places.staging)) {
        const QByteArray cleaned = CleanLine(line);
        if (!IsRecord(cleaned)) continue;
        // A stock line is counted under its trimmed PIN unless the record holds that network,
        // serial and PIN digest as the same sale.
        if (const auto f = SplitRecord(cleaned);
            f && extracted.find(f->network, f->serial, DigestOfPin(f->pin)) != ExtractedSet::Seen::Same)
            ++c.stock[f->pin.trimmed()];
    }
    // Extract files in any dated folder below either: an extract folder used before counts too.
    QSet<QString> seen;
    // Both folders are walked; the seen set stops a file from counting twice when the base folder
    // lies inside the program folder.
    for (const QString& folder : {programFolder, places.baseFolder}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QFileInfo(it.next()).absoluteFilePath();
            if (seen.contains(path)) continue;
            seen.insert(path);
            const QString name = QFileInfo(path).fileName();
            // Leftovers are checked before the folder-name test, so they count in whatever folder
            // they lie.
            if (name.startsWith(QStringLiteral(".larkvane-")) || name == QStringLiteral("aPins.pending")) {
                if (!c.leftovers.contains(path)) c.leftovers << path;
                continue;
            }
            // Only files directly inside a folder named Extract-... count as extract files.
            if (!QFileInfo(path).absoluteDir().dirName().startsWith(QStringLiteral("Extract-"))) continue;
            for (const QByteArray& record : Lines(path))
                if (const auto r = ReadExtractRecord(record)) {
                    ++c.files[r->pin];
                    // A record in an extract file that the record does not hold as sold counts as
                    // unsold.
                    if (extracted.find(r->network.toLatin1(), r->serial, DigestOfPin(r->pin)) !=
                        ExtractedSet::Seen::Same)
                        ++c.unsold[r->pin];
                }
        }
    }
    return c;
}

void ExpectEveryPinInOnePlace(const extract::ExtractorPlaces& places, const QString& programFolder,
                              const QSet<QByteArray>& pins)
{
    const Census c = TakeCensus(places, programFolder);
    ASSERT_TRUE(c.problem.isEmpty()) << c.problem.toStdString();
    EXPECT_EQ(c.leftovers, QStringList());
    for (const QByteArray& pin : pins) {
        SCOPED_TRACE(pin.toStdString());
        // A PIN once in the stock and once in a file sums to 2 and fails, as does a PIN found
        // nowhere.
        EXPECT_EQ(c.stock.value(pin) + c.files.value(pin), 1);
        EXPECT_EQ(c.unsold.value(pin), 0);
    }
}

void ExpectNoPinInTwoPlaces(const extract::ExtractorPlaces& places, const QString& programFolder)
{
    const Census c = TakeCensus(places, programFolder);
    ASSERT_TRUE(c.problem.isEmpty()) << c.problem.toStdString();
    for (auto it = c.stock.cbegin(); it != c.stock.cend(); ++it)
        EXPECT_EQ(it.value() + c.files.value(it.key()), 1) << "in the stock and elsewhere: " << it.key().constData();
    for (auto it = c.files.cbegin(); it != c.files.cend(); ++it)
        EXPECT_LE(it.value(), 1) << "in two extract files: " << it.key().constData();
}

void ExtractFixture::TearDown()
{
    // A record a test damaged on purpose says nothing sure.
    if (!pinTwiceOnPurpose && TakeCensus(places, folder()).problem.isEmpty()) ExpectNoPinInTwoPlaces(places, folder());
    ProgramFixture::TearDown();
}

void ExtractFixture::SetUp()
{
    ProgramFixture::SetUp();
    places.staging = file(QStringLiteral("aPins.txt"));
    places.work = file(QStringLiteral("mPins.txt"));
    places.extracted = file(QStringLiteral("aPins.extracted"));
    places.baseFolder = file(QStringLiteral("out"));
}

void ExtractFixture::writeStaging(const QList<QByteArray>& lines)
{
    QByteArray all;
    // CR LF follows every line, the last too, matching how Lines takes the final end off.
    for (const QByteArray& l : lines) all += l + "\r\n";
    writeFile(QStringLiteral("aPins.txt"), all);
}

QStringList ExtractFixture::extractFiles() const
{
    QStringList out;
    // Unlike the census, system files are left out; sorting gives a fixed order to compare.
    QDirIterator it(places.baseFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

}  // namespace lv::test
