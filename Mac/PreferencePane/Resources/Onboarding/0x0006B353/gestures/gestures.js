// The scene player the window drives: HYPE.documents['index'].showSceneNamed(name) shows
// the scene of that name (the <svg> whose data-scenes names it, as a natural scene when the
// name ends in "Natural") from the start of its animation and hides the others; a name
// without a scene leaves the scene shown. The document starts on "Default" (or on the scene
// asked for while it was still loading). Each scene shown, and the page's visibility, is
// written to the console, which the window logs.
(function () {
  var current = null;
  var asked = null;

  function scenes() { return document.querySelectorAll(".scene"); }

  function showSceneNamed(name) {
    name = String(name);
    if (document.readyState === "loading") {
      asked = name;
      return;
    }
    var found = null;
    scenes().forEach(function (scene) {
      if (scene.getAttribute("data-scenes").split(" ").indexOf(name) >= 0) found = scene;
    });
    if (!found) {
      console.log("gesture scene unknown: " + name);
      return;
    }
    scenes().forEach(function (scene) { scene.classList.remove("shown"); });
    // Shown again from its start: the animations restart once the scene is displayed anew.
    void found.getBoundingClientRect();
    found.classList.toggle("natural", /Natural$/.test(name));
    found.classList.add("shown");
    current = name;
    console.log("gesture scene shown: " + name);
  }

  window.HYPE = {
    documents: {
      index: {
        showSceneNamed: showSceneNamed,
        currentSceneName: function () { return current; }
      }
    }
  };

  document.addEventListener("visibilitychange", function () {
    console.log("gesture page " + document.visibilityState);
  });

  document.addEventListener("DOMContentLoaded", function () {
    console.log("gesture page loaded " + document.visibilityState);
    showSceneNamed(asked === null ? "Default" : asked);
  });
})();
