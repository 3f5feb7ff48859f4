#include "platform/GameWindow.h"

#include <exception>
#include <utility>

#include "core/String.h"
#include "platform/Input.h"
#include "platform/System.h"

namespace kzm {

namespace {

// The opening whose window the platform holds now; 0 when none of the kit's
// is open. Counts up, so no two openings share a number.
std::uint64_t OpenGeneration = 0;
std::uint64_t LastGeneration = 0;

}  // namespace

GameWindow::GameWindow(std::uint64_t generation) : Generation(generation) {}

GameWindow::GameWindow(GameWindow&& other) noexcept
    : Generation(std::exchange(other.Generation, 0)),
      CloseOnEscape(other.CloseOnEscape),
      EscapeHit(other.EscapeHit),
      Clock(std::move(other.Clock)),
      LastFrameMs(other.LastFrameMs)
{}

GameWindow::~GameWindow()
{
    Close();
}

bool GameWindow::IsOpen() const
{
    return Generation != 0 && Generation == OpenGeneration && ViewerWindowIsOpen();
}

void GameWindow::Close()
{
    if (IsOpen()) {
        CloseViewerWindow();
        OpenGeneration = 0;
    }
    Generation = 0;
}

void GameWindow::SetTitle(const std::string& title)
{
    if (IsOpen())
        SetViewerTitle(FromUtf8(title));
}

bool GameWindow::CloseRequested()
{
    PollSystemEvents();
    if (!IsOpen())
        return false;
    // The hit is the game's to take only while Escape does not close.
    if (CloseOnEscape && kzm::KeyWasHit(kKeyEscape) > 0)
        EscapeHit = true;
    return ViewerCloseRequested() || EscapeHit;
}

void GameWindow::SetCloseOnEscape(bool closes)
{
    CloseOnEscape = closes;
}

int GameWindow::Width() const
{
    return IsOpen() ? ViewerWidth() : 0;
}
int GameWindow::Height() const
{
    return IsOpen() ? ViewerHeight() : 0;
}

int GameWindow::KeyWasHit(int key)
{
    return kzm::KeyWasHit(key);
}
bool GameWindow::KeyIsDown(int key)
{
    return kzm::KeyIsDown(key) != 0;
}

int GameWindow::MouseX()
{
    PollSystemEvents();
    return PointerX();
}
int GameWindow::MouseY()
{
    PollSystemEvents();
    return PointerY();
}
bool GameWindow::MouseButtonIsDown(int button)
{
    PollSystemEvents();
    return PointerButtonDown(button) != 0;
}
int GameWindow::MouseButtonWasHit(int button)
{
    PollSystemEvents();
    return PointerButtonWasHit(button);
}
int GameWindow::WheelWasTurned()
{
    PollSystemEvents();
    return kzm::WheelWasTurned();
}

void GameWindow::Clear()
{
    if (IsOpen())
        ClearFrame();
}

void GameWindow::FillRect(float x, float y, float width, float height, Colour colour)
{
    if (IsOpen())
        FillRectangle(x, y, width, height, colour);
}

void GameWindow::DrawRect(float x, float y, float width, float height, Colour colour)
{
    if (IsOpen())
        DrawRectangle(x, y, width, height, colour);
}

void GameWindow::DrawImage(const Image& image, float x, float y, int frame)
{
    if (IsOpen())
        DrawImageFrame(&image, x, y, frame);
}

void GameWindow::Present()
{
    if (!IsOpen())
        return;
    PresentFrame(1);
    LastFrameMs = Clock.Tick();
    // The messages that came while the frame was drawn, so that the pointer
    // and the size are the frame's even for a game that reads no key.
    PollSystemEvents();
}

GameWindowOpen OpenGameWindow(const std::string& title, int width, int height)
{
    GameWindowOpen result;
    try {
        WindowRequest request;
        request.Width = width;
        request.Height = height;
        request.Title = FromUtf8(title);
        request.MustBeSeen = true;
        OpenGeneration = 0;  // whatever was open closes now
        std::string reason;
        if (!OpenViewerWindow(request, reason)) {
            result.Error = "cannot open the window \"" + title + "\": " + reason;
            return result;
        }
        OpenGeneration = ++LastGeneration;
        result.Window.emplace(GameWindow(OpenGeneration));
    } catch (const std::exception& error) {
        CloseViewerWindow();
        OpenGeneration = 0;
        result.Window.reset();
        result.Error = "cannot open the window \"" + title + "\": " + error.what();
    }
    return result;
}

}  // namespace kzm
