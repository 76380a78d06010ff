#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

// A label for a file or folder name of any length. text() keeps the whole name; the label shows
// it elided in the middle when it does not fit, with the whole name as tool tip. Its size hints
// do not depend on the name, so a long one never widens the window or pushes its neighbours.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize sizeForCharacters(int characters) const;
    const QString &elidedText(int width);

    // The last elision: a long name is laid out again only when it, the width or the font
    // changes, not on every paint.
    QString elidedFrom;
    int elidedWidth = -1;
    QFont elidedFont;
    QString elided;
};
