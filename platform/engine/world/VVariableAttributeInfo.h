#pragma once

// How an editor shows one variable of an object; objects fill it in
// VisTypedEngineObject_cl::GetVariableAttributes.
class VVariableAttributeInfo {
public:
  bool m_bHidden = false;
  bool m_bReadOnly = false;
};
