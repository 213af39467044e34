#pragma once
// What the game does once a finished level's results were confirmed (the
// level-complete event): the story moves on to the next act's shop hub or
// the end slideshow, free play returns to the world map. The game manager
// runs it after the profile and player managers have recorded the results.
class VantelLevelCompleteCallbackDataObject;

void moveOnAfterLevelComplete(const VantelLevelCompleteCallbackDataObject& complete);
