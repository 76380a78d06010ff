#include "report/commissioningreport.h"

// To be filled in.
namespace commissioningreport {

QString defaultFileName(const Content &)
{
    return {};
}

QString write(const QString &, const Content &)
{
    return QStringLiteral("not yet");
}

} // namespace commissioningreport
