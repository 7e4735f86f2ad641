#pragma once
// Staging lines, bulk files and a fresh extractor folder for the tests.
#include "extract/Extraction.h"
#include "support/ProgramFixture.h"

#include <QByteArray>
#include <QString>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace lv::test {

// A staging record: batch, network, "<amount>.00", serial, PIN.
QByteArray StagingLine(const QByteArray& network, int amount, const QByteArray& serial, const QByteArray& pin);
// A serial and a PIN of the network's usual lengths, numbered.
QByteArray SerialFor(const QByteArray& network, int n);
QByteArray PinFor(const QByteArray& network, int n);

QByteArray ReadAll(const QString& path);
// The file's lines without their ends (CR LF); none when it is missing.
QList<QByteArray> Lines(const QString& path);
// The permission bits of a file, as 0600.
int Mode(const QString& path);

// Where every PIN stands once the extractor is done.
struct Census {
    QMap<QByteArray, int> stock;   // PIN -> stock lines holding it that the record does not hold as sold
    QMap<QByteArray, int> files;   // PIN -> records of it in visible extract files
    QMap<QByteArray, int> unsold;  // PIN -> records of it in visible files that the record does not hold
    QStringList leftovers;         // hidden files and notes left anywhere in the folders
    QString problem;               // the record could not be read
};
Census TakeCensus(const extract::ExtractorPlaces& places, const QString& programFolder);
// Every PIN of `pins` stands in exactly one place: once in the stock, or in
// exactly one visible extract file and the record holds it as sold; never
// lost, never twice; and no hidden file or note is left.
void ExpectEveryPinInOnePlace(const extract::ExtractorPlaces& places, const QString& programFolder,
                              const QSet<QByteArray>& pins);

// No PIN stands in two places: twice in the stock, in the stock and in an
// extract file, or in two extract files (whatever a test made).
void ExpectNoPinInTwoPlaces(const extract::ExtractorPlaces& places, const QString& programFolder);

// The extractor's files in the test's program folder; extracts go to "out".
// Every test ends with the census above.
class ExtractFixture : public ProgramFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    extract::ExtractorPlaces places;
    // Set by a test that makes a stock holding a PIN twice, to see it refused.
    bool pinTwiceOnPurpose = false;
    // Writes the staging file from record lines, CR LF after each.
    void writeStaging(const QList<QByteArray>& lines);
    // The extract files made so far, by path.
    QStringList extractFiles() const;
};

}  // namespace lv::test
