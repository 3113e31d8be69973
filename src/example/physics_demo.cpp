// The physics part of the example scene.
