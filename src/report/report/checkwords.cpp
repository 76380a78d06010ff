/*
 * Translates the fixed English words of a check row by looking them up in small tables, and
 * returns a word it does not find unchanged. The tables hold Chinese source texts, and
 * translated() looks each one up at the time of the call, so a translator installed later still
 * takes effect.
 */
#include "report/checkwords.h"

#include <QCoreApplication>
#include <QLatin1String>

namespace checkwords {

namespace {

// The check rows' words: a whole item, or an output's item with the output's name after it.
struct Words
{
    // The key, compared exactly and with case; it has to match the word used in the check row.
    const char *words;
    const char *text;
};

constexpr Words sensorItems[] = {
    {"serial number", QT_TRANSLATE_NOOP("CommissioningTexts", "序列号")},
    {"software version", QT_TRANSLATE_NOOP("CommissioningTexts", "软件版本号")},
    {"divider", QT_TRANSLATE_NOOP("CommissioningTexts", "分频因子")},
    {"baud rate", QT_TRANSLATE_NOOP("CommissioningTexts", "波特率")},
};

// The keys end in a blank, so that what follows the prefix is the output's name alone: "window
// PNP" leaves "PNP" for %1.
constexpr Words outputItems[] = {
    {"on/off ", QT_TRANSLATE_NOOP("CommissioningTexts", "%1 开关")},
    {"polarity ", QT_TRANSLATE_NOOP("CommissioningTexts", "%1 极性")},
    {"window ", QT_TRANSLATE_NOOP("CommissioningTexts", "%1 距离区间")},
};

constexpr Words values[] = {
    {"on", QT_TRANSLATE_NOOP("CommissioningTexts", "打开")},
    {"off", QT_TRANSLATE_NOOP("CommissioningTexts", "关闭")},
    {"same", QT_TRANSLATE_NOOP("CommissioningTexts", "同向")},
    {"inverse", QT_TRANSLATE_NOOP("CommissioningTexts", "反向")},
};

QString translated(const char *text)
{
    return QCoreApplication::translate("CommissioningTexts", text);
}

} // namespace

QString item(const QString &item)
{
    // Whole names first, then prefixes.
    for (const Words &words : sensorItems) {
        if (item == QLatin1String(words.words))
            return translated(words.text);
    }
    for (const Words &words : outputItems) {
        const QLatin1String prefix(words.words);
        if (item.startsWith(prefix))
            return translated(words.text).arg(item.mid(prefix.size()));
    }
    return item;
}

QString value(const QString &value)
{
    // Only these four words are translated; a number or a range such as "100 - 2000" passes
    // through as it is.
    for (const Words &words : values) {
        if (value == QLatin1String(words.words))
            return translated(words.text);
    }
    return value;
}

QString read(const profile::CheckRow &row)
{
    // Tested first, so that an empty value never gets the mark for one set in this link.
    if (row.read.isEmpty())
        return {};
    if (!row.setInThisLink)
        return value(row.read);
    return translated(QT_TRANSLATE_NOOP("CommissioningTexts", "%1（本次连接中设置）"))
        .arg(value(row.read));
}

QString verdict(profile::CheckRow::Verdict verdict)
{
    using Verdict = profile::CheckRow::Verdict;
    // Without a default, a compiler can warn of a verdict added later and not handled. Shown
    // leaves the switch for the last return, which also gives a value outside the enum a text.
    switch (verdict) {
    case Verdict::Pass:
        return translated(QT_TRANSLATE_NOOP("CommissioningTexts", "通过"));
    case Verdict::Fail:
        return translated(QT_TRANSLATE_NOOP("CommissioningTexts", "不符"));
    case Verdict::NoAnswer:
        return translated(QT_TRANSLATE_NOOP("CommissioningTexts", "无应答"));
    case Verdict::NotReadable:
        return translated(QT_TRANSLATE_NOOP("CommissioningTexts", "无法读回"));
    case Verdict::Shown:
        break;
    }
    return translated(QT_TRANSLATE_NOOP("CommissioningTexts", "仅显示"));
}

} // namespace checkwords
