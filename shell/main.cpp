// The program: one SDL2 window with an OpenGL context (or, where none can be made, the window's
// own surface), a tick about every millisecond, the keyboard counted for the keypad, the mouse
// handed to the game as pointer events, and the text entry box. The game keeps its save in the
// player's data folder.
#include <SDL.h>
#include <SDL_opengl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "about/About.h"
#include "device/Platform.h"
#include "device/Settings.h"
#include "device/TextEntry.h"
#include "game/MainCanvas.h"
#include "http/Http.h"
#include "screens/screens.h"
#include "shell/keymap.h"
#include "shell/options.h"
#include "texts/Charset.h"
#include "texts/Texts.h"

namespace {

uint32_t sdlClock() {
    return SDL_GetTicks();
}

std::string toUtf8(const J_String& sjis) {
    const std::vector<int8_t>& b = sjis.getBytes();
    return texts::shiftJisToUtf8(std::string(b.begin(), b.end()));
}

// The one-line text entry: open while the game waits for typed text.
struct EntryBox {
    bool open = false;
    bool dirty = false;
    device::TextEntry typed;
};

// A hang-up (the terminal closed, the connection dropped) ends the game as a close does. The
// signal may reach any of the program's threads, so the flag is a lock-free atomic, which a
// handler may set and the main loop read without a race.
std::atomic<bool> g_hangUp{false};
static_assert(std::atomic<bool>::is_always_lock_free);
void onHangUp(int) {
    g_hangUp.store(true, std::memory_order_relaxed);
}

// Shows a finished 2D frame through OpenGL: the pixels are RGBA rows from the top.
void presentFrameGL(SDL_Window* window, const uint32_t* pixels, int w, int h) {
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &ww, &wh);
    glViewport(0, 0, ww, wh);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, ww, wh, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glRasterPos2i(0, 0);
    glPixelZoom(1.0f, -1.0f);  // rows run downward from the top-left corner
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    SDL_GL_SwapWindow(window);
}

// Shows a finished 2D frame on the window's own surface, for displays without OpenGL.
void presentFrameSurface(SDL_Window* window, const uint32_t* pixels, int w, int h) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), w, h, 32,
                                                            w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!frame) return;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_BlitSurface(frame, nullptr, target, nullptr);
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(window);
}

// Paints one frame: the 3D map view renders straight into the window (the game and the end
// screens with the view on), every other frame through the 2D back buffer.
void paintFrame(SDL_Window* window, MainCanvas& game) {
    if (game.m_gl.m_bContext && game.m_world.m_sba[SB_3D] != 0 &&
        screenRow(game.m_iState).showsMap) {
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &ww, &wh);
        glViewport(0, 0, ww, wh);
        game.paint(game.m_gl);
    } else {
        game.paint(game.m_g);
    }
}

// The game's name for an SDL mouse button; 0 for buttons the game does not use.
int pointerButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return PointerEvent::LEFT;
        case SDL_BUTTON_MIDDLE:
            return PointerEvent::MIDDLE;
        case SDL_BUTTON_RIGHT:
            return PointerEvent::RIGHT;
        default:
            return 0;
    }
}

// Makes the player's data folder the working directory, where the game keeps its save. When
// that is impossible the game plays on in the current directory, and says so.
void enterDataDir() {
    const std::string dir = gameDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (dir.empty()) return;
    for (size_t i = 1; i <= dir.size(); i++) {
        if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
    }
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "valmore: cannot use %s (%s); the save stays in the current folder\n",
                     dir.c_str(), std::strerror(errno));
    }
}

// Makes the window, with an OpenGL context when the display offers one. VALMORE_GL=0 asks for
// none, for displays whose OpenGL misbehaves.
SDL_Window* openWindow(const ShellOptions& opt, SDL_GLContext& gl) {
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (opt.popup) flags |= SDL_WINDOW_BORDERLESS;
    if (opt.tool && opt.layered == 0) flags |= SDL_WINDOW_SKIP_TASKBAR;
    const char* wantGL = std::getenv("VALMORE_GL");
    if (!wantGL || std::strcmp(wantGL, "0") != 0) {
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_Window* window = SDL_CreateWindow("Valmore", opt.x, opt.y, opt.width, opt.height,
                                              flags | SDL_WINDOW_OPENGL);
        if (window) {
            gl = SDL_GL_CreateContext(window);
            if (gl) return window;
            SDL_DestroyWindow(window);
        }
    }
    gl = nullptr;
    // Frames then go straight to the window's pixels, not through a renderer that would want
    // the OpenGL the display just refused.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateWindow("Valmore", opt.x, opt.y, opt.width, opt.height, flags);
}

// Saves a game in progress when the window closes. A save that fails is not hidden: the player
// learns why, and the program ends with a failure status.
bool saveOnClose(MainCanvas& game) {
    // An exchange with the service ends at once, as a failure.
    game.abandonExchange();
    if (!screenRow(game.m_iState).inGame) return true;
    if (game.saveGame(1, 0) != 0) return true;
    const int err = errno;
    char cwd[4096];
    std::fprintf(stderr, "valmore: the game could not be saved to %s/savedata.bin: %s\n",
                 getcwd(cwd, sizeof cwd) ? cwd : ".", std::strerror(err));
    return false;
}

const char* const kHelp =
    "usage: valmore [-wN] [-hN] [-xN] [-yN] [-p] [-t] [-a[N]] [--lang ja|en]\n"
    "The Valmore railway and city game: lay track, run trains to a timetable, grow a city.\n"
    "  -wN, -hN      the first drawing size across and down (480 x 480, at least 240)\n"
    "  -xN, -yN      the window's place on the screen (centred across by default)\n"
    "  -p            a borderless window\n"
    "  -t            a window without a task-bar button\n"
    "  -a[N]         a translucent window (alpha N, 128 by default)\n"
    "  --lang ja|en  the game's language for this start (Japanese or English)\n"
    "  --version     print the version and end\n"
    "  --help        print this text and end\n"
    "The save and settings.txt are kept in $XDG_DATA_HOME/valmore (else\n"
    "~/.local/share/valmore). Environment: VALMORE_LANG=ja|en, VALMORE_GL=0 (draw without\n"
    "OpenGL), VALMORE_SERVICE_URL (the ranking service). See valmore(6).\n";

}  // namespace

int main(int argc, char** argv) {
    if (about::answered(argc, argv, "valmore", kHelp)) return 0;
    std::string args;
    for (int i = 1; i < argc; i++) {
        args += argv[i];
        args += ' ';
    }
    ShellOptions opt = parseOptions(args);
    if (opt.layered & 1) {
        std::fprintf(stderr,
                     "valmore: -c (black shown as transparent) is not available on this "
                     "platform\n");
        return 2;
    }
    if (!opt.lang.empty() && !texts::parseLanguage(opt.lang)) {
        std::fprintf(stderr, "valmore: --lang takes ja or en\n");
        return 2;
    }
    if (opt.width < kMinDrawingSize) opt.width = kMinDrawingSize;
    if (opt.height < kMinDrawingSize) opt.height = kMinDrawingSize;

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "valmore: cannot start the display: %s\n", SDL_GetError());
        return 1;
    }
    struct sigaction hangUp {};
    hangUp.sa_handler = onHangUp;
    sigaction(SIGHUP, &hangUp, nullptr);
    enterDataDir();
    // The texts follow the player's choice, kept beside the save, unless this start names one.
    const auto saved = device::readSetting(device::SETTINGS_FILE, "lang");
    texts::setLanguage(texts::chooseLanguage(
        {opt.lang.empty() ? nullptr : opt.lang.c_str(), std::getenv("VALMORE_LANG"),
         saved ? saved->c_str() : nullptr, std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
         std::getenv("LANG")}));

    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) != 0) {
        dm.w = opt.width;
        dm.h = opt.height;
    }
    placeWindow(opt, dm.w, dm.h);

    SDL_GLContext gl = nullptr;
    SDL_Window* window = openWindow(opt, gl);
    if (!window) {
        std::fprintf(stderr, "valmore: cannot open the window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetWindowMinimumSize(window, kMinDrawingSize, kMinDrawingSize);
    if (opt.layered & 2) SDL_SetWindowOpacity(window, opt.alpha / 255.0f);

    device::setClock(sdlClock);
    auto game = std::make_unique<MainCanvas>();
    bool running = true;
    bool paintWanted = true;
    bool ctrlQ = false;                   // Ctrl+Q holds the quit key down until Q is released
    SDL_Point restingPointer = {-1, -1};  // where the pointer was last seen in the window
    EntryBox entry;
    J_String caption("Valmore");
    game->m_onQuit = [&] { running = false; };
    game->m_onRepaint = [&] { paintWanted = true; };
    game->m_onImeOn = [&] {
        entry.open = true;
        entry.dirty = true;
        entry.typed = device::TextEntry(game->m_iEntryInput);
        SDL_StartTextInput();
    };
    game->m_g.m_onPresent = [window, gl](const uint32_t* pixels, int w, int h) {
        if (gl) {
            presentFrameGL(window, pixels, w, h);
        } else {
            presentFrameSurface(window, pixels, w, h);
        }
    };
    if (gl) {
        game->m_gl.m_bContext = true;
        game->m_gl.m_onSwap = [window] { SDL_GL_SwapWindow(window); };
    }
    game->m_onBrowse = [](const char* url) { return IApplication::launch(url); };

    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    game->_wm_size(h, w);

    // Closes the entry box, handing the typed text to the game or, abandoned, the old value.
    auto closeEntry = [&](bool confirm) {
        entry.open = false;
        paintWanted = true;
        SDL_StopTextInput();
        if (!confirm) {
            Canvas::cancelIME();
            return;
        }
        Canvas::callbackIME(entry.typed.text().c_str());
    };

    int status = 0;
    while (running) {
        SDL_Event e;
        while (running && SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    if (!saveOnClose(*game)) status = 1;
                    running = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        game->_wm_size(e.window.data2, e.window.data1);
                        game->resizeScreen();
                        entry.dirty = entry.open;
                        paintWanted = true;
                    } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        entry.dirty = entry.open;
                        paintWanted = true;
                    }
                    break;
                case SDL_TEXTINPUT:
                    if (entry.open) {
                        entry.typed.type(e.text.text);
                        entry.dirty = true;
                    }
                    break;
                case SDL_KEYDOWN: {
                    SDL_Scancode sc = e.key.keysym.scancode;
                    if (entry.open) {
                        // Keys typed into the entry box never reach the key counters.
                        if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER ||
                            sc == SDL_SCANCODE_ESCAPE) {
                            closeEntry(sc != SDL_SCANCODE_ESCAPE);
                        } else if (sc == SDL_SCANCODE_BACKSPACE) {
                            entry.typed.erase();
                            entry.dirty = true;
                        }
                        break;
                    }
                    // Playing with the keys hides the pointer until it moves again.
                    SDL_ShowCursor(SDL_DISABLE);
                    if (sc == SDL_SCANCODE_Q && (e.key.keysym.mod & KMOD_CTRL) != 0) {
                        ctrlQ = true;
                        game->keyDown(kQuitKeyCounter);
                        break;
                    }
                    game->keyDown(keyCounterIndex(sc));
                    break;
                }
                case SDL_MOUSEMOTION: {
                    // A window that opens or is resized under a resting pointer hears of it as
                    // a move; only a real move may take the menus from the keys' first item.
                    const bool moved = restingPointer.x >= 0 && (e.motion.x != restingPointer.x ||
                                                                 e.motion.y != restingPointer.y);
                    restingPointer = {e.motion.x, e.motion.y};
                    if (!moved) break;
                    // The pointer the keys hid comes back as soon as it moves.
                    SDL_ShowCursor(SDL_ENABLE);
                    if (!entry.open) game->m_pointer.move(e.motion.x, e.motion.y);
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    SDL_ShowCursor(SDL_ENABLE);
                    if (entry.open) {
                        // A left click below the entry box confirms what was typed.
                        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
                            e.button.y >= game->entryBoxHeight()) {
                            closeEntry(true);
                        }
                    } else {
                        game->m_pointer.button(pointerButton(e.button.button),
                                               e.type == SDL_MOUSEBUTTONDOWN, e.button.x,
                                               e.button.y);
                    }
                    break;
                case SDL_MOUSEWHEEL:
                    // Touchpads scroll in fractions of a notch; the game adds them up.
                    if (!entry.open) {
                        float dy = e.wheel.preciseY;
                        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                        game->m_pointer.wheel(dy);
                    }
                    break;
                case SDL_KEYUP:
                    if (e.key.keysym.scancode == SDL_SCANCODE_Q && ctrlQ) {
                        ctrlQ = false;
                        game->keyUp(kQuitKeyCounter);
                        break;
                    }
                    game->keyUp(keyCounterIndex(e.key.keysym.scancode));
                    break;
                default:
                    break;
            }
        }
        if (g_hangUp) {
            if (!saveOnClose(*game)) status = 1;
            running = false;
        }
        if (!running) break;
        // Each pass's tick and paint are measured for the figures F12 shows.
        const uint64_t start = SDL_GetPerformanceCounter();
        game->wm_timer();
        const uint64_t ticked = SDL_GetPerformanceCounter();
        uint64_t painted = ticked;
        if (entry.open && entry.dirty) {
            entry.dirty = false;
            game->putEntryBox(entry.typed);
        } else if (paintWanted && !entry.open) {
            paintWanted = false;
            paintFrame(window, *game);
            painted = SDL_GetPerformanceCounter();
        }
        const uint64_t perSecond = SDL_GetPerformanceFrequency();
        game->frameMeasured(static_cast<int64_t>((ticked - start) * 1000000 / perSecond),
                            static_cast<int64_t>((painted - ticked) * 1000000 / perSecond));
        J_String title = game->windowTitle();
        if (!(title == caption)) {
            caption = title;
            SDL_SetWindowTitle(window, toUtf8(caption).c_str());
        }
        // Sleep until the next frame is due unless a key or a window event comes first.
        const int idle = paintWanted || (entry.open && entry.dirty) ? 0 : game->idleMillis();
        if (idle > 1) {
            SDL_WaitEventTimeout(nullptr, idle);
        } else {
            SDL_Delay(1);
        }
    }

    if (gl) {
        game->m_gl.releaseLists();
        SDL_GL_DeleteContext(gl);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
