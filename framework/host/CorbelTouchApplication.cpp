/*
 * Passes the platform's lifecycle callbacks to the game when one is set. Activation marks the game
 * active first and then resumes the media player, which happens even without a game.
 */
#include "framework/host/CorbelTouchApplication.h"

#include "framework/audio/MediaPlayer.h"

namespace Corbel::Framework {

void CorbelTouchApplication::WillEnterForeground() {
    if (Game) Game->EnterForeground();
}

void CorbelTouchApplication::DidEnterBackground() {
    if (Game) Game->EnterBackground();
}

void CorbelTouchApplication::WillTerminate() {
    if (Game) Game->Exit();
}

void CorbelTouchApplication::OnResignActivation() {
    if (Game) Game->SetIsActive(false);
}

void CorbelTouchApplication::OnActivated() {
    if (Game) Game->SetIsActive(true);
    Media::MediaPlayer::ResumeAfterActivation();
}

}  // namespace Corbel::Framework
