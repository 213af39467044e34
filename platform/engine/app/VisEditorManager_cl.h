#pragma once

// The editor state. The game never runs inside an editor; tests set these
// values to exercise the game's editor paths.
class VisEditorManager_cl {
public:
  enum Mode {
    EDITORMODE_NONE = 0,
    EDITORMODE_ANIMATING = 1,
    EDITORMODE_PLAYING_IN_EDITOR = 2,
    EDITORMODE_PLAYING_IN_GAME = 3,
  };

  bool IsInEditor() const { return m_inEditor; }
  void SetInEditor(bool inEditor) { m_inEditor = inEditor; }
  int GetMode() const { return m_mode; }
  // Changes the mode and fires the engine's editor-mode-changed callback.
  void SetMode(int mode);

private:
  bool m_inEditor = false;
  int m_mode = EDITORMODE_NONE;
};
