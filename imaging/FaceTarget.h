#pragma once
// Where a registration photo's rule puts the face, as fractions of the photo's frame, measured on
// the box the face finder gives (imaging/FaceFinder.h): its width against the frame's width, and
// its centre's height from the frame's top against the frame's height. Each preset of
// imaging/PhotoPresets.h carries one, with the rule it comes from.
struct FaceTarget {
    double width = 0;    // the face box's width / the frame's width; 0: the preset places no face
    double centreY = 0;  // the face box's centre, from the top / the frame's height
};
