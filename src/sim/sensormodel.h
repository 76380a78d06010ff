#pragma once

#include <QByteArray>
#include <QVector>

// Shape of the simulated distances, in centimetres, as a function of the frame index.
struct DistanceProfile
{
    enum Kind { Constant, Noisy, Ramp, Sine };

    Kind kind = Constant;
    int distance = 1000;    // constant value, centre of noise and sine, start of the ramp
    int amplitude = 50;     // noise spread (+/-), sine amplitude, ramp height
    int periodFrames = 200; // frames per ramp or sine cycle
    quint32 seed = 1;       // makes noisy readings repeatable

    // Reading number index, clamped to the 24 bits of a data frame.
    int readingAt(qint64 index) const;

    // "constant", "noisy", "ramp", "sine"; false for anything else.
    static bool kindFromName(const QString &name, Kind *kind);
};

// The sensor itself: command frames in, acknowledgement frames out, data frames on demand, and
// the configuration it keeps. No timers and no I/O, so tests can drive it directly.
class SensorModel
{
public:
    enum Output { CurrentLoop = 0, Pnp = 1, Npn = 2 };

    struct OutputState
    {
        bool on = false;
        bool inverse = false;
        quint16 min = 0;
        quint16 max = 20500;
    };

    // One complete command frame with a good checksum, and the answer to it (empty when the
    // command byte is not one the sensor knows or its payload is too short).
    struct Exchange
    {
        QByteArray command;
        QByteArray answer;
    };

    SensorModel();

    // Cuts command frames out of the bytes (buffering an unfinished frame and skipping noise and
    // frames with a wrong checksum) and answers each one.
    QVector<Exchange> feed(const QByteArray &bytes);
    // The answers of feed(), back to back.
    QByteArray receive(const QByteArray &bytes);
    // The answer to one complete frame whose checksum is known to be good.
    QByteArray answer(const QByteArray &frame);
    int bufferedBytes() const { return rxBuffer.size(); }

    // The next data frame of the stream, or an empty array when the stream is paused or a finite
    // sequence / frame limit is used up.
    QByteArray nextDataFrame();
    bool hasDataFrame() const;
    qint64 framesBuilt() const { return built; }

    void setProfile(const DistanceProfile &p) { profile = p; }
    const DistanceProfile &distanceProfile() const { return profile; }
    // Streams exactly these readings and then nothing (an empty sequence returns to the profile).
    void setReadingSequence(const QVector<int> &readings);
    // At most this many data frames from now on; 0 means no limit.
    void setFrameLimit(qint64 frames);
    // Every nth data frame carries a wrong checksum; 0 turns this off.
    void setBadChecksumEvery(int n) { badChecksumEvery = n; }
    // Every command that sets something is refused: nothing changes, and the answer carries
    // 0xFF bytes instead of the value or state asked for.
    void setRefusingSets(bool on) { refusingSets = on; }
    // Sets with these command bytes are refused as setRefusingSets() refuses every set.
    void setRefusedCommands(const QVector<quint8> &commands) { refusedCommands = commands; }
    // Commands with these bytes are taken (a set still changes the state) but never answered.
    void setSilentTo(const QVector<quint8> &commands) { silentCommands = commands; }

    // Device state.
    bool isStreaming() const { return streaming; }
    void setStreaming(bool on) { streaming = on; }
    quint16 divider() const { return dividerValue; }
    void setDivider(quint16 value) { dividerValue = value; }
    quint16 serialNumber() const { return serial; }
    void setSerialNumber(quint16 value) { serial = value; }
    int versionMajor() const { return major; }
    int versionMinor() const { return minor; }
    // Each part 0 to 99; sent as two decimal digits in one byte.
    void setVersion(int majorPart, int minorPart);
    qint32 baudRate() const { return baud; }
    quint16 redLaser() const { return laser; }
    const OutputState &output(Output which) const { return outputs[which]; }
    int commandsAnswered() const { return answered; }

private:
    QByteArray rxBuffer;
    DistanceProfile profile;
    QVector<int> sequence;
    int sequencePos = 0;
    bool useSequence = false;
    qint64 frameLimit = 0;
    qint64 limitBase = 0;
    qint64 built = 0;
    int badChecksumEvery = 0;
    bool refusingSets = false;
    QVector<quint8> refusedCommands;
    QVector<quint8> silentCommands;

    bool streaming = true;
    quint16 dividerValue = 999;
    quint16 serial = 42;
    int major = 1;
    int minor = 2;
    qint32 baud = 921600;
    quint16 laser = 0;
    OutputState outputs[3];
    int answered = 0;
};
