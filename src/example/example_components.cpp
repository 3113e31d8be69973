// Components of the example scene.
