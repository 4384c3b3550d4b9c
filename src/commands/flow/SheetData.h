#pragma once
// Sheet documents of "엑셀": JSON exports of spreadsheets listed in the file manifest under "etc/".
//
//   {"primary": "시트1", "시트1": {"0": {"0": "이름", "1": 3}, ...}, ...}
//
// Sheets, rows and columns are object members named by their text ("0", "1", ...). A document is
// read once and kept in the library's sheet cache under the writable folder followed by its
// packaged path; a document that does not decode is not kept, so the next call reads it again.
// A build without the export marker reads a copy pushed into the writable folder in preference to
// the packaged file; an exported build reads only the packaged file.
#include <optional>
#include <string>

#include "vm/values/Value.h"

namespace commands {

struct CommandContext;

// The cell, or nothing when the document, the sheet, the row or the column is missing. An empty
// sheet name means the document's "primary" sheet.
std::optional<vm::Value> sheetCell(CommandContext& ctx, const std::string& fileName, std::string sheet,
                                   const std::string& row, const std::string& column);

}  // namespace commands
