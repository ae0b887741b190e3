#pragma once
// The encoder-settings dialog's rules without a window: the four choice boxes (frame size,
// video encoder, frame rate, audio encoder) filled from an album profile line, and the line
// rebuilt from the rows chosen in them. The rebuilt line keeps the head before "@" and the
// choice lists after "+"; only the selected values change.
//
// A line whose frame size is empty (sized after the album's pictures) gets the automatic row
// first, so OK without a change keeps it sized after the pictures. A box without a matching row
// has no selection; the line's own value is kept for it on OK.

#include <QString>
#include <QStringList>
#include <array>

namespace album {

struct ChoiceBox {
    QStringList rows;
    int selected = -1;  // -1: no row is selected
};

enum EncoderBox { kFrameSizeBox = 0, kVideoEncoderBox = 1, kFrameRateBox = 2, kAudioEncoderBox = 3 };

struct EncoderChoices {
    std::array<ChoiceBox, 4> boxes;       // by EncoderBox
    std::array<QString, 4> lineValues;    // the line's own selected values
    QString lastStr;                      // the choice lists after the first "+", kept for the rebuild
};

// The rows the boxes hold when a line brings no list of its own; automatic is the text of the
// frame-size box's first row.
EncoderChoices designTimeChoices(const QString& automatic);

// SetParams: the boxes filled and selected from a profile line.
EncoderChoices encoderChoices(const QString& line, const QString& automatic);

// The frame size a row of the frame-size box stands for: the text before " (", empty for the
// automatic row.
QString frameSizeOfRow(const QString& row, const QString& automatic);

// OK: the line up to its first "@", the four chosen values joined by "&", "+" and the lists.
// rows are the selected row of each box (-1 for none: the line's own value is kept).
QString rebuildProfileLine(const QString& line, const EncoderChoices& choices, const std::array<int, 4>& rows,
                           const QString& automatic);

}  // namespace album
