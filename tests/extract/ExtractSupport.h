#pragma once
// Staging lines, bulk files and a fresh extractor folder for the tests.
#include "extract/Extraction.h"
#include "support/ProgramFixture.h"

#include <QByteArray>
#include <QString>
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

// The extractor's files in the test's program folder; extracts go to "out".
class ExtractFixture : public ProgramFixture {
protected:
    void SetUp() override;
    extract::ExtractorPlaces places;
    // Writes the staging file from record lines, CR LF after each.
    void writeStaging(const QList<QByteArray>& lines);
    // The extract files made so far, by path.
    QStringList extractFiles() const;
};

}  // namespace lv::test
