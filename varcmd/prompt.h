// The prompt PROMPT describes ("$p$g" when it is not set): $p the current drive and
// directory, $g ">", $l "<", $q "=", $b "|", $_ a line break, $$ "$", $n the drive,
// $t the time, $d the date, $v the version, $e Esc, $h a backspace.
#pragma once
#include <ctime>
#include <string>

#include "platform/dos.h"

namespace vd::varcmd {

std::string expandPrompt(Dos& dos, const std::string& format, const std::tm& now, int centiseconds);
// From PROMPT and the clock now.
std::string currentPrompt(Dos& dos);

} // namespace vd::varcmd
