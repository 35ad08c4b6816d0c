// A printer that is a file: every byte is appended to it. The file is opened
// (and created when missing) at the first byte of a job and closed at the
// job's end. It is always ready.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/printer_backend.h"

namespace korvex::platform {

std::unique_ptr<PrinterBackend> openPrinterFile(const std::string& path);

}  // namespace korvex::platform
