#pragma once

#include "recording/linebacklog.h"

#include <QCoreApplication>
#include <QVector>

class OperatorNotices;
class QWidget;

// At the end of the program, the lines the timed save could not write (its folder gone, read-only
// or full): the operator is asked to save them into another folder, each file's lines under its
// own name there, or to discard them. The question comes again until every line is saved or the
// operator discards what is left; closing the question without a choice does not discard. Its
// boxes open over parent through notices, after the window's shutdown. A SIGINT or SIGTERM ends
// the asking: nobody may be there to answer.
class UnwrittenLines
{
    Q_DECLARE_TR_FUNCTIONS(UnwrittenLines)

public:
    // Returns the lines discarded. The lines left are those neither saved nor discarded when a
    // signal ended the program: none otherwise.
    static qint64 settle(OperatorNotices &notices, QWidget *parent,
                         QVector<LineBacklog::Batch> &lines);
};
