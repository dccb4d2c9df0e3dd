// The wave player without an audio device (offscreen, no sound server): the
// generated margin warning is a well-formed PCM wave; playing it, or a file
// that is not there, returns at once and breaks nothing; the test hook
// records instead of playing.
#include "app/gui/wave_player.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString kWarning = QStringLiteral(TRADER_INSTALL_TREE "/sound/margin_warn.wav");

TEST(WavePlayer, TheGeneratedWarningIsAPcmWave)
{
    QFile file(kWarning);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kWarning.toStdString();
    const QByteArray b = file.readAll();
    ASSERT_GE(b.size(), 44);
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    EXPECT_EQ(b.left(4), QByteArray("RIFF"));
    EXPECT_EQ(b.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(u32(4), quint32(b.size() - 8));
    EXPECT_EQ(u16(20), 1);   // PCM
    EXPECT_EQ(u16(22), 1);   // mono
    EXPECT_EQ(u16(34), 16);  // bits
    EXPECT_EQ(b.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(u32(40), quint32(b.size() - 44));
    EXPECT_GT(u32(40) / 2 * 1000 / u32(24), 100u);  // over a tenth of a second of sound
}

TEST(WavePlayer, PlaysNothingWithoutADeviceOrFileAndTheHookRecords)
{
    PlayWaveFile(kWarning);
    PlayWaveFile(kWarning);  // again while the first may still play
    PlayWaveFile(QStringLiteral(TRADER_INSTALL_TREE "/sound/no-such.wav"));
    PlayWaveFile(QString());

    QStringList played;
    SetWavePlayerHookForTesting([&](const QString& path) { played << path; });
    PlayWaveFile(kWarning);
    PlayWaveFile(QStringLiteral("missing.wav"));
    SetWavePlayerHookForTesting({});
    EXPECT_EQ(played, (QStringList{kWarning, QStringLiteral("missing.wav")}));
}

}  // namespace
