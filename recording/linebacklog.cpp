/*
 * Appends, then cuts the excess from the front: limit 5, held 4, new 3, dropped 2.
 */
#include "linebacklog.h"

int LineBacklog::hold(const QStringList &newLines)
{
    held += newLines;
    const int excess = held.size() - maxLines;
    if (excess <= 0)
        return 0;
    held.erase(held.begin(), held.begin() + excess);
    return excess;
}
