#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace lv::bench {

// A program folder with a freshly made database, installed as the program's
// folder, for the life of the object.
class BenchFolder {
public:
    BenchFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir dir_;
};

}  // namespace lv::bench
