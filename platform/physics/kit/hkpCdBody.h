#pragma once

class hkpCollidable;
class hkpShape;

// A body as collision detection sees it: a shape and the collidable (body or
// phantom) that it belongs to.
class hkpCdBody {
public:
  const hkpCollidable* getRootCollidable() const { return m_root; }
  const hkpShape* getShape() const { return m_shape; }

protected:
  hkpCdBody(const hkpCollidable* root, const hkpShape* shape) : m_root(root), m_shape(shape) {}
  ~hkpCdBody() = default;

private:
  const hkpCollidable* m_root;
  const hkpShape* m_shape;
};
