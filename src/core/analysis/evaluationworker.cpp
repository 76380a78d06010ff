#include "analysis/evaluationworker.h"

// To be written (the analysis helper): keeps nothing and computes nothing until then.
EvaluationWorker::EvaluationWorker(QObject *parent, int capacity) : QObject(parent)
{
    Q_UNUSED(capacity)
    qRegisterMetaType<EvaluationResult>("EvaluationResult");
    qRegisterMetaType<EvaluationSettings>("EvaluationSettings");
}

void EvaluationWorker::addReadings(ReadingBatch batch)
{
    Q_UNUSED(batch)
}

void EvaluationWorker::setSettings(EvaluationSettings settings)
{
    Q_UNUSED(settings)
}

void EvaluationWorker::reset() {}

void EvaluationWorker::clear() {}
