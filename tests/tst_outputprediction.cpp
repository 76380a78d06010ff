// The predicted output states against a distance: the 4-20mA current and the switching outputs,
// in the same and the inverse sense, inside, at the edges and outside the window, and what is
// assumed when the link did not set the sense or the on/off state.
#include "commissioning/outputprediction.h"

#include <QtTest>

using outputprediction::Prediction;

// Qt Test stores column values by meta type, so addColumn<Prediction::State> needs this
// declaration. It has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(Prediction::State)

namespace {

// Turns a table number into an optional setting: -1 becomes nullopt, 0 false and 1 true.
std::optional<bool> flag(int value)
{
    return value < 0 ? std::nullopt : std::optional<bool>(value != 0);
}

} // namespace

// Table tests of predict and currentMilliamps, which are handed their whole input, so the rows do
// not depend on each other.
class TestOutputPrediction : public QObject
{
    Q_OBJECT

private slots:
    void predict_data();
    void predict();
    void reversedWindow_data();
    void reversedWindow();
};

// on and inverse: -1 not set in this link, 0 or 1 as set; window 100..300 cm unless the row
// says it is unknown.
void TestOutputPrediction::predict_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("inverse");
    QTest::addColumn<bool>("windowKnown");
    QTest::addColumn<int>("distance");
    QTest::addColumn<Prediction::State>("state");
    QTest::addColumn<double>("milliamps");
    QTest::addColumn<bool>("onAssumed");
    QTest::addColumn<bool>("senseAssumed");
    using S = Prediction::State;
    const int ma = ConfirmedSetup::MA;
    const int pnp = ConfirmedSetup::PNP;
    const int npn = ConfirmedSetup::NPN;
    // Parameters follow the column order because values are streamed by position. The double
    // parameter also converts the whole numbers in the rows, which as int would not match the
    // milliamps column.
    const auto row = [](const char *name, int output, int on, int inverse, bool known, int distance,
                        S state, double milliamps, bool onAssumed, bool senseAssumed) {
        QTest::newRow(name) << output << on << inverse << known << distance << state << milliamps
                            << onAssumed << senseAssumed;
    };
    // In the same sense the current is 4 + 16 * (distance - 100) / 200: 150 gives 8 and 200 gives
    // 12. Outside the window it stays at 4 or 20.
    row("mA same, below", ma, 1, 0, true, 50, S::Current, 4, false, false);
    row("mA same, at min", ma, 1, 0, true, 100, S::Current, 4, false, false);
    row("mA same, middle", ma, 1, 0, true, 200, S::Current, 12, false, false);
    row("mA same, quarter", ma, 1, 0, true, 150, S::Current, 8, false, false);
    row("mA same, at max", ma, 1, 0, true, 300, S::Current, 20, false, false);
    row("mA same, above", ma, 1, 0, true, 5000, S::Current, 20, false, false);
    // Mirrored: 20 - 16 * (distance - 100) / 200, so 150 gives 16.
    row("mA inverse, below", ma, 1, 1, true, 0, S::Current, 20, false, false);
    row("mA inverse, at min", ma, 1, 1, true, 100, S::Current, 20, false, false);
    row("mA inverse, quarter", ma, 1, 1, true, 150, S::Current, 16, false, false);
    row("mA inverse, at max", ma, 1, 1, true, 300, S::Current, 4, false, false);
    row("mA inverse, above", ma, 1, 1, true, 301, S::Current, 4, false, false);
    // Both edges belong to the window: 100 and 300 are active, 99 and 301 are not.
    row("PNP same, below", pnp, 1, 0, true, 99, S::Inactive, 0, false, false);
    row("PNP same, at min", pnp, 1, 0, true, 100, S::Active, 0, false, false);
    row("PNP same, inside", pnp, 1, 0, true, 200, S::Active, 0, false, false);
    row("PNP same, at max", pnp, 1, 0, true, 300, S::Active, 0, false, false);
    row("PNP same, above", pnp, 1, 0, true, 301, S::Inactive, 0, false, false);
    // The exact opposite, so here the edges are inactive.
    row("NPN inverse, below", npn, 1, 1, true, 99, S::Active, 0, false, false);
    row("NPN inverse, at min", npn, 1, 1, true, 100, S::Inactive, 0, false, false);
    row("NPN inverse, inside", npn, 1, 1, true, 200, S::Inactive, 0, false, false);
    row("NPN inverse, at max", npn, 1, 1, true, 300, S::Inactive, 0, false, false);
    row("NPN inverse, above", npn, 1, 1, true, 301, S::Active, 0, false, false);
    // Off outranks the rest: an unknown window or an unset sense changes nothing, and no
    // assumption is reported.
    row("mA off", ma, 0, 0, true, 200, S::Off, 0, false, false);
    row("PNP off, window unknown", pnp, 0, -1, false, 200, S::Off, 0, false, false);
    row("NPN off, sense not set", npn, 0, -1, true, 200, S::Off, 0, false, false);
    // Without a window there is nothing to predict from, so both flags stay false even where
    // neither on nor sense is set.
    row("mA window unknown", ma, 1, 0, false, 200, S::Unknown, 0, false, false);
    row("PNP window unknown", pnp, -1, -1, false, 200, S::Unknown, 0, false, false);
    // An unset sense is taken as same and an unset state as on, each marked by its flag. The PNP
    // row is inverse and inside the window, hence inactive.
    row("mA sense not set", ma, 1, -1, true, 150, S::Current, 8, false, true);
    row("PNP on not set", pnp, -1, 1, true, 200, S::Inactive, 0, true, false);
    row("NPN neither set", npn, -1, -1, true, 200, S::Active, 0, true, true);
}

void TestOutputPrediction::predict()
{
    QFETCH(int, output);
    QFETCH(int, on);
    QFETCH(int, inverse);
    QFETCH(bool, windowKnown);
    QFETCH(int, distance);
    OutputSetup setup;
    setup.on = flag(on);
    setup.inverse = flag(inverse);
    if (windowKnown) {
        setup.min = 100;
        setup.max = 300;
    } else {
        setup.min = 100; // one end alone is no window
    }
    const Prediction prediction = outputprediction::predict(output, setup, distance);
    QTEST(prediction.state, "state");
    // Doubles are compared with a relative tolerance, which absorbs rounding in the interpolation,
    // but an expected 0 must be met exactly.
    QTEST(prediction.milliamps, "milliamps");
    QTEST(prediction.onAssumed, "onAssumed");
    QTEST(prediction.senseAssumed, "senseAssumed");
}

// A window whose minimum is not below its maximum: 4 mA below the maximum, 20 from it on, in the
// same sense; mirrored in the inverse.
void TestOutputPrediction::reversedWindow_data()
{
    // With minimum 300 and maximum 100 the current jumps at 100 instead of sloping: 99 gives 4,
    // while 100 and 200 give 20.
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<int>("distance");
    QTest::addColumn<double>("milliamps");
    QTest::newRow("same, below max") << false << 99 << 4.0;
    QTest::newRow("same, at max") << false << 100 << 20.0;
    QTest::newRow("same, between") << false << 200 << 20.0;
    QTest::newRow("inverse, below max") << true << 99 << 20.0;
    QTest::newRow("inverse, above min") << true << 400 << 4.0;
}

void TestOutputPrediction::reversedWindow()
{
    QFETCH(bool, inverse);
    QFETCH(int, distance);
    // Calls the current calculation directly, with the minimum first, because predict() above
    // fixes its window at 100 to 300.
    QTEST(outputprediction::currentMilliamps(300, 100, inverse, distance), "milliamps");
}

// A QCoreApplication is enough, since nothing here is a widget, so the test runs without a
// display.
QTEST_GUILESS_MAIN(TestOutputPrediction)
#include "tst_outputprediction.moc"
