#pragma once

#include "format/recordformat.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The settings file in the working directory, its keys, and the one place that reads and writes
// it: an accessor per key, each part reading and storing its own. Each access opens the file anew
// (QSettings on fileName in INI format); a change reaches the disk before the call returns.
//
// A read gives the value stored under its key, or the key's default. A key missing from the file
// is written with its default, so that the file lists every key; a value that is there is never
// rewritten, even when the caller cannot use it.
//
// A file that exists and is not a regular file (a FIFO, a folder, a device; a symbolic link to a
// regular file is fine) is neither read nor written: a read of a FIFO would hold the program
// for ever. Every read then gives its default, and the program says so once.
class AppSettings
{
public:
    static constexpr char fileName[] = "setting.ini";
    static constexpr char baudRateKey[] = "globalSetting/baudRate";
    static constexpr char autoSaveDirKey[] = "globalSetting/autoSaveDir";
    static constexpr char manualFileSavePathKey[] = "globalSetting/manualFileSavePath";
    static constexpr char languageKey[] = "globalSetting/language";
    static constexpr char autoReconnectKey[] = "globalSetting/autoReconnect";
    static constexpr char recordFormatKey[] = "globalSetting/recordFormat";
    static constexpr char evaluationSpanKey[] = "globalSetting/evaluationSpan";
    static constexpr char evaluationBandKey[] = "globalSetting/evaluationBand";
    static constexpr char evaluationBandLowerKey[] = "globalSetting/evaluationBandLower";
    static constexpr char evaluationBandUpperKey[] = "globalSetting/evaluationBandUpper";
    static constexpr char plotPointsKey[] = "globalSetting/plotPoints";
    static constexpr char plotYAutoKey[] = "globalSetting/plotYAuto";
    static constexpr char plotYMinKey[] = "globalSetting/plotYMin";
    static constexpr char plotYMaxKey[] = "globalSetting/plotYMax";
    static constexpr char profileDirKey[] = "globalSetting/profileDir";
    static constexpr char plotBandMAKey[] = "globalSetting/plotBandMA";
    static constexpr char plotBandPNPKey[] = "globalSetting/plotBandPNP";
    static constexpr char plotBandNPNKey[] = "globalSetting/plotBandNPN";
    static constexpr char teachMarginKey[] = "globalSetting/teachMargin";
    static constexpr char teachSourceKey[] = "globalSetting/teachSource";
    static constexpr char teachCountKey[] = "globalSetting/teachCount";
    static constexpr char publishKey[] = "globalSetting/publish";
    static constexpr char publishHostKey[] = "globalSetting/publishHost";
    static constexpr char publishPortKey[] = "globalSetting/publishPort";
    static constexpr char publishUserKey[] = "globalSetting/publishUser";
    static constexpr char publishPasswordKey[] = "globalSetting/publishPassword";
    static constexpr char publishCaFileKey[] = "globalSetting/publishCaFile";
    static constexpr char publishTopicRootKey[] = "globalSetting/publishTopicRoot";
    static constexpr char publishReadingsQosKey[] = "globalSetting/publishReadingsQos";

    // The index of the connection panel's baud rate, as stored; the panel judges the text.
    // Default "0".
    static QString baudRateIndex();
    static void setBaudRateIndex(int index);
    // The timed save's folder; default none.
    static QString autoSaveDir();
    static void setAutoSaveDir(const QString &folder);
    // The manual save's file; default none.
    static QString manualFileSavePath();
    static void setManualFileSavePath(const QString &path);
    // "zh" or "en" as stored, judged by the caller; default "zh". Read once at start, before the
    // window is built.
    static QString language();
    // 自动重连: exactly "true" or "false", as a stored bool is written; any other value gives the
    // default, false.
    static bool autoReconnect();
    static void setAutoReconnect(bool on);
    // 记录格式 of the saved files: exactly "text" or "csv"; any other value gives the default,
    // text.
    static lineformat::RecordFormat recordFormat();
    static void setRecordFormat(lineformat::RecordFormat format);
    // 评估's span: exactly one of evaluationSpans (the last 100 … 100,000 readings, all the
    // history holds, or since 重置); any other value gives the default, "1000".
    static const QStringList evaluationSpans;
    static QString evaluationSpan();
    static void setEvaluationSpan(const QString &name);
    // 评估's tolerance band ticked: "true" or "false" as for autoReconnect; default false.
    static bool evaluationBand();
    static void setEvaluationBand(bool on);
    // Its limits in cm: decimal digits only, 0 to evaluationLimitMax (the largest reading a frame
    // carries, 24 bits); anything else gives the default, 0 and 20500 (the sensor's range).
    static constexpr int evaluationLimitMax = 0xFFFFFF;
    static int evaluationBandLower();
    static void setEvaluationBandLower(int cm);
    static int evaluationBandUpper();
    static void setEvaluationBandUpper(int cm);
    // The chart's readings shown, as stored: a whole number in decimal digits from 1 to 600000,
    // the chart judges whether it offers it; anything else gives the default, 500.
    static int plotPoints();
    static void setPlotPoints(int count);
    // The chart's Y axis 自动: "true" or "false" as for autoReconnect; default true.
    static bool plotYAuto();
    static void setPlotYAuto(bool on);
    // The fixed Y axis's ends in cm: whole numbers in decimal digits from 0 to 100000, anything
    // else gives the default (0 and 1000); the chart judges the pair.
    static int plotYMin();
    static void setPlotYMin(int cm);
    static int plotYMax();
    static void setPlotYMax(int cm);
    // The folder the profile and report dialogs open in: where the last profile was saved or
    // chosen; default none.
    static QString profileDir();
    static void setProfileDir(const QString &folder);
    // An output's window drawn on the chart, by the output's number (0 4-20mA, 1 PNP, 2 NPN):
    // "true" or "false" as for autoReconnect; default true.
    static bool plotBand(int output);
    static void setPlotBand(int output, bool on);
    // 由数据设定: the margin in cm, digits only, 0 to 20500 (default 10); the readings it takes,
    // exactly "evaluation" (评估's span, the default) or "recent" (the last teachCount, digits
    // only, 1 to 600000, default 1000).
    static int teachMargin();
    static void setTeachMargin(int cm);
    static QString teachSource();
    static void setTeachSource(const QString &name);
    static int teachCount();
    static void setTeachCount(int count);

    // 发布 to an MQTT broker: on or off ("true" or "false" as for autoReconnect; default false),
    // the broker's host (default "localhost") and port (digits, 1 to 65535, default 1883), the
    // login (none by default; the password is kept as typed, so the file is the operator's to
    // guard), a CA file for TLS (none: no TLS), the topic root (none: lx40k/<serial number or
    // port>), the readings' QoS (exactly "0" or "1", default 0).
    static bool publish();
    static void setPublish(bool on);
    static QString publishHost();
    static void setPublishHost(const QString &host);
    static int publishPort();
    static void setPublishPort(int port);
    static QString publishUser();
    static void setPublishUser(const QString &user);
    static QString publishPassword();
    static void setPublishPassword(const QString &password);
    static QString publishCaFile();
    static void setPublishCaFile(const QString &path);
    static QString publishTopicRoot();
    static void setPublishTopicRoot(const QString &root);
    static int publishReadingsQos();
    static void setPublishReadingsQos(int qos);

private:
    static QString readText(const char *key, const QString &fallback);
    static bool readFlag(const char *key, bool fallback);
    static int readNumber(const char *key, int fallback, int lowest, int highest);
    static void store(const char *key, const QVariant &value);
};
