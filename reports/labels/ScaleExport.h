#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "platform/dataset/DataSet.h"

namespace lumora::reports {

// The scale makers of the maker dialog, in its order. Dahua is offered but has no record format.
enum class ScaleMaker { Tuoliduo, Dingjian, DigiSm80, Taihang, Shitian, Dahua };

// How the export of a maker is offered: its entry in the maker dialog (Chinese, as stored) and
// the save dialog's filter and default ending.
struct ScaleFormat {
    ScaleMaker maker;
    QString entry;
    QString filter;
    QString suffix;
    bool hasRecords; // false: nothing can be written for the maker
};

// Every maker, in the maker dialog's order.
const QList<ScaleFormat>& ScaleFormats();
const ScaleFormat& FormatOf(ScaleMaker maker);
// The maker of a dialog entry (as stored, untranslated); none for an unknown text.
std::optional<ScaleMaker> ScaleMakerOfEntry(const QString& entry);
// Why nothing can be exported for a maker without record format (translated).
QString NoRecordFormatReason(ScaleMaker maker);

// The first reason the list cannot go to a scale: every goods code must be 5 digits. No value for
// a list that may go; an empty list gives an empty reason (the export ends without a word).
struct ScaleCodeCheck {
    bool ok = false;
    QString message; // shown to the operator, translated
};
ScaleCodeCheck ValidateScaleCodes(const data::DataSet& list);

// One goods as a scale record takes it.
struct ScaleGoods {
    QString code;
    QString name;
    double price = 0;
};

// The record of the goods for the maker, without its line end; `serial` is the record's running
// number from 1. No value, with the reason, when the goods cannot be put into the maker's format: a
// code that is not a number, a price outside what a fixed-width record holds (0 to 99999.99), a
// maker without format.
std::optional<QString> ScaleRecord(ScaleMaker maker, int serial, const ScaleGoods& goods, QString* error);

// The outcome of writing a scale file.
struct ScaleFileResult {
    bool ok = false;
    int records = 0;
    QString error; // translated
};

// Writes one record per list row (not per label), in list order, GBK, each ending CR CR LF. The
// file is written under a temporary name and replaces the named one only when every record was
// written: on a failure the named file is left as it was.
ScaleFileResult WriteScaleFile(ScaleMaker maker, const QString& fileName, const data::DataSet& list);

} // namespace lumora::reports
