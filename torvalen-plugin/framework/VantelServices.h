#pragma once
// Game-wide service functions of the Vantel namespace.

namespace Vantel {

// The in-editor-still-loading flag: while it is set, entities created at run
// time do not start (the editor is still loading the played scene).
void setInEditorPlayingAndStillLoading(bool loading);
bool isInEditorPlayingAndStillLoading();

} // namespace Vantel
