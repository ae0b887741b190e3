#pragma once
// The encoder's input and output option records of one task, built from its settings and its
// profile line. Numbers are always written in the C locale: option strings are parsed, not
// shown.

#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/options/InputPaths.h"
#include "platform/media/conversion/Encoder.h"

#include <QString>
#include <QStringList>

namespace converter {

// What the output options read besides the task itself.
struct OutputOptionContext {
    QString outputFolder;            // the main window's output folder text
    // Set only inside a run whose start the user confirmed overwriting existing outputs;
    // otherwise an existing output is never deleted and the task gets a free name instead.
    bool overwriteConfirmed = false;
    int cpuThreadsCount = 1;
    bool multiThreadingEncoding = false;
    QString aacEncoderName = QStringLiteral("libfaac");
    // Further inputs of the task (joined inputs, the source behind a script): like the
    // task's own FileName they are never chosen as its output.
    QStringList moreInputs;
    // The inputs of every task of the queue: no output is ever one of them.
    InputPaths queueInputs;
};

void SetInputOptions(media::TInputOptions& options, const TOutFileSet& task);

// The display aspect the task's picture is written at ("-aspect", before the automatic bars or
// side crop choose their own): the Norm page's item, else the source's shape, turned with a
// quarter turn; empty: the picture keeps its own. AspectValue reads "4:3" or "1.333" (0: none).
QString OutputAspectText(const TOutFileSet& task);
double AspectValue(const QString& text);

// Fills options from the task; may change the task's OutputFileName, edtPadTopText,
// edtPadBottomText, chkAddImageChecked, edtImageFileText and AddBitmap.
void SetOutputOptions(media::TOutputOptions& options, TOutFileSet& task, const OutputOptionContext& context);

// The overlay settings of the task in the output options. The picture is copied; when there
// is no picture to copy, the task's picture overlay is switched off.
void CopyOverlaySettings(media::TOutputOptions& options, TOutFileSet& task);

// The output file of a task: the output folder with the task's file name, made free unless
// overwriting was confirmed; an input of the task or of any task of the queue is never the
// result, nor replaced. Stores a new name back into task.OutputFileName, and in
// task.ReplacesOldOutput whether the finished output is to replace an old file of that name
// (nothing is deleted here).
QString ChooseOutputFileName(TOutFileSet& task, const QString& ext, const OutputOptionContext& context);

// Shortest decimal text of a number (up to 15 significant digits), C locale.
QString ShortestDecimal(double value);

}  // namespace converter
