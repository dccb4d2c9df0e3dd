#pragma once
// Copies of an input cut, lengthened and with single bytes changed, so that
// two decoders compared over them meet the refusals as well as the
// acceptances. The heads (where counts and checked fields lie) get the
// values that sit on the limits; bytes further on get random ones.
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <random>
#include <vector>

inline std::vector<QByteArray> DamagedCopies(const QByteArray& in, std::mt19937& rng, qsizetype head = 48)
{
    std::vector<QByteArray> out{in};
    for (int cut : {1, 2, 4, 12, 28, 104})
        if (cut <= in.size()) out.push_back(in.left(in.size() - cut));
    out.push_back(in + QByteArray(1, '\0'));
    out.push_back(in + QByteArray(104, '\x7f'));
    for (qsizetype at = 0; at < std::min<qsizetype>(in.size(), head); ++at)
        for (char v : {'\0', '\1', '\2', '\x80', '\xff'}) {
            QByteArray b = in;
            b[at] = v;
            out.push_back(b);
        }
    for (int i = 0; i < 40 && !in.isEmpty(); ++i) {
        QByteArray far = in;
        far[static_cast<qsizetype>(rng() % static_cast<uint32_t>(far.size()))] = static_cast<char>(rng());
        out.push_back(far);
    }
    return out;
}

// Every file of a fuzz target's seed folder, named from the source root.
inline std::vector<QByteArray> CorpusFiles(const char* folder)
{
    std::vector<QByteArray> out;
    const QDir dir(QStringLiteral(TRADER_SOURCE_DIR "/") + QLatin1String(folder));
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) out.push_back(file.readAll());
    }
    return out;
}
