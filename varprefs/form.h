// The preferences form: its state, what keys and clicks do to it, where its parts lie on
// the 80x25 screen, and the loop that runs it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "kit/kit.h"
#include "shell/settings/settings.h"
#include "varprefs/fields.h"

namespace vd::varprefs {

struct FormState {
    Settings values;
    int current = 0;          // the field being edited, in display order
    std::string typed;        // digits typed into it and not yet taken
    std::string message;      // the line under the explanation
    bool messageIsError = false;
    int hover = -1;           // the field under the pointer, -1 for none
    std::string fileLine;     // which file is edited
};

enum class Action { None, Save, Cancel, Palette };

// --- editing (formkeys.cpp) ---------------------------------------------------------
int64_t currentValue(const FormState& st);
void setCurrentValue(FormState& st, int64_t value);
// Takes the typed digits as the field's value. 1 when taken or nothing was typed; 0 when
// refused: the old value stays and the message says why.
int commitTyped(FormState& st);
// Goes to a field once the typed digits are taken; stays when they are refused.
void moveTo(FormState& st, int display);
void setDefaults(FormState& st);
void showMessage(FormState& st, const std::string& text, bool error);
// What a key does to the form; Save, Cancel and Palette are left to the caller.
Action handleKey(FormState& st, uint16_t key);
// A click on the value of the current field: yes/no and choices change, colours ask
// for the palette.
Action clickValue(FormState& st);

// --- the screen (layout.cpp) ------------------------------------------------------------
constexpr int kFirstFieldRow = 2;
constexpr int kColumnWidth = 28;         // a row: blank, name in 16, blank, value in 10
constexpr int kValueOffset = 18;
constexpr int kPreviewTop = 2, kPreviewLeft = 59;
constexpr int kHelpRow = 19, kMessageRow = 20, kButtonTop = 21;
int fieldRow(int display);
int fieldLeft(int display);              // the row's first column
int headingRow(int group);
struct Button {
    const char* label;
    int left, right;                     // columns of its box, rows kButtonTop..+2
    uint16_t key;                        // the key it stands for
};
constexpr int kButtonCount = 3;
const Button& button(int i);
struct Hit {
    enum What { Nothing, Field, Value, ButtonHit } what = Nothing;
    int index = -1;                      // the field or button
};
Hit hitTest(int row, int col);

// --- drawing (draw.cpp, preview.cpp) ----------------------------------------------------------
// Into the active window, which covers the whole screen with a border: screen rows and
// columns are its interior's plus one.
void drawForm(Kit& kit, const FormState& st);
void drawPreview(Kit& kit, const Settings& cfg, int top, int left);
// The attribute a colour field's sample shows: a foreground with the windows' background,
// a background with the file colour, any other colour as it is.
uint8_t sampleAttr(const FieldDef& f, const Settings& cfg, int64_t value);
// Text at a screen position of the active full-screen window.
void put(Kit& kit, int row, int col, uint8_t attr, const std::string& text);
// A box of a border type drawn into the active full-screen window, interior cleared.
void drawBox(Kit& kit, const Kit::Rect& box, int border, uint8_t borderAttr, uint8_t textAttr);

// --- the colour palette (palette.cpp) ----------------------------------------------------------
// A window with the 16 foreground and 8 background colours and a blink switch, for the
// colour field `f`. 1 and the new value in `value` when one is taken, 0 when left.
int choosePalette(Kit& kit, const FieldDef& f, const Settings& cfg, int64_t& value);

// --- small windows over the form (modal.cpp, palette.cpp, discard.cpp) ------------------------
// A key, or a left click at a screen cell.
struct ModalInput {
    uint16_t key = 0;
    bool clicked = false;
    int row = 0, col = 0;
};
// Draws, then hands each key and click to `answer` and draws again, until `answer`
// returns false.
void modalLoop(Kit& kit, const std::function<bool(const ModalInput&)>& answer, const std::function<void()>& draw);

// --- the question before edits are dropped (discard.cpp) ------------------------------------
// "Discard changes?" with Yes and No over the form; 1 for Yes, 0 for No or Esc.
int confirmDiscard(Kit& kit);

// --- the loop (run.cpp) -------------------------------------------------------------------------
// Writes the settings; 0 with the reason when that fails.
using SaveFn = std::function<int(const Settings& cfg, std::string& why)>;
// Shows the form and runs it until the user saves (1, once `save` succeeded) or leaves
// without saving (0), which asks first when a value was changed or digits are typed.
// The screen is given back as it was.
int runForm(Kit& kit, FormState& st, const SaveFn& save);

} // namespace vd::varprefs
