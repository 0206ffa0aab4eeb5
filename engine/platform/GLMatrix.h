#pragma once
// The fixed-function matrices a perspective camera needs, multiplied onto GL's current
// matrix as the GL utility library's gluPerspective and gluLookAt do, so that neither
// the engine nor a production links that library.

namespace democore {

// The perspective projection matrix: `fieldOfView` degrees vertically, width / height
// `aspect`, depth from `nearPlane` to `farPlane`, all in double precision. Nothing is
// multiplied when the depth range, the angle's sine or the aspect is 0.
void multiplyPerspective(double fieldOfView, double aspect, double nearPlane, double farPlane);

// The model-view matrix of an eye at `eye` looking at `centre` with `up` upwards: the
// axes (side, up, back) in single precision as gluLookAt takes them, then the move of the
// eye to the origin. Nothing but the move when the eye is at the centre or up is along the
// view.
void multiplyLookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
                    double upY, double upZ);

// The two matrices as column-major arrays (what the calls above hand to GL), for checks.
bool perspectiveMatrix(double fieldOfView, double aspect, double nearPlane, double farPlane, double out[16]);
void lookAtAxes(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
                double upY, double upZ, float out[16]);

} // namespace democore
