/*
 * Translates SDL scancodes into the game's key counter indices, which follow PC keyboard scan
 * codes, with extended keys offset by 256 so they stay apart from plain keys that share the same
 * low code. The main loop calls it on each key press and release, except for the Ctrl+Q chord.
 */
#include "shell/keymap.h"

int keyCounterIndex(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_KP_0:
            return 82;
        case SDL_SCANCODE_KP_1:
            return 79;
        case SDL_SCANCODE_KP_2:
            return 80;
        case SDL_SCANCODE_KP_3:
            return 81;
        case SDL_SCANCODE_KP_4:
            return 75;
        case SDL_SCANCODE_KP_5:
            return 76;
        case SDL_SCANCODE_KP_6:
            return 77;
        case SDL_SCANCODE_KP_7:
            return 71;
        case SDL_SCANCODE_KP_8:
            return 72;
        case SDL_SCANCODE_KP_9:
            return 73;
        case SDL_SCANCODE_F1:
            return 59;
        case SDL_SCANCODE_F2:
            return 60;
        case SDL_SCANCODE_F3:
            return 61;
        case SDL_SCANCODE_F4:
            return 62;
        case SDL_SCANCODE_F5:
            return 63;
        case SDL_SCANCODE_F6:
            return 64;
        case SDL_SCANCODE_F7:
            return 65;
        case SDL_SCANCODE_F8:
            return 66;
        case SDL_SCANCODE_F9:
            return 67;
        case SDL_SCANCODE_F10:
            return 68;
        case SDL_SCANCODE_F12:
            return 88;
        case SDL_SCANCODE_KP_MULTIPLY:
            return 55;
        case SDL_SCANCODE_APOSTROPHE:
            return 40;
        // Arrow keys are extended keys: adding 256 keeps them apart from keypad 4, 8, 6 and 2,
        // which share these low codes (0x4B is 75, keypad 4's index).
        case SDL_SCANCODE_LEFT:
            return 256 + 0x4B;
        case SDL_SCANCODE_UP:
            return 256 + 0x48;
        case SDL_SCANCODE_RIGHT:
            return 256 + 0x4D;
        case SDL_SCANCODE_DOWN:
            return 256 + 0x50;
        case SDL_SCANCODE_RETURN:
            return 28;
        // Keypad Enter shares Return's low code 28, so the 256 offset is what tells the two apart.
        case SDL_SCANCODE_KP_ENTER:
            return 256 + 28;
        case SDL_SCANCODE_KP_DIVIDE:
            return 256 + 0x35;
        case SDL_SCANCODE_KP_MINUS:
            return 74;
        // Keyboards without a numeric pad: the main-row digits, Escape and BackSpace stand in
        // for the keypad's digits and its cancel key (scan codes of the PC keyboard).
        case SDL_SCANCODE_ESCAPE:
            return 1;
        case SDL_SCANCODE_BACKSPACE:
            return 14;
        case SDL_SCANCODE_1:
        case SDL_SCANCODE_2:
        case SDL_SCANCODE_3:
        case SDL_SCANCODE_4:
        case SDL_SCANCODE_5:
        case SDL_SCANCODE_6:
        case SDL_SCANCODE_7:
        case SDL_SCANCODE_8:
        case SDL_SCANCODE_9:
            // This relies on SDL numbering 1 through 9 consecutively: SDL_SCANCODE_5 gives 2 + 4 =
            // 6.
            return 2 + (sc - SDL_SCANCODE_1);
        case SDL_SCANCODE_0:
            // The 0 key follows 9 in this row, so it gets 11 rather than 1, which is Escape's
            // index.
            return 11;
        default:
            // Any other key yields -1, the index for keys the game never reads.
            return -1;
    }
}
