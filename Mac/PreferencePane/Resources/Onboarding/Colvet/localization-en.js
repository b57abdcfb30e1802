window.onboardingTexts = {
  language: "en",
  pages: [
    { title: "Your mouse and keyboard, linked",
      text: "Your mouse and keyboard work as a pair: set them up together in one place." },
    { title: "Settings that go together",
      text: "Buttons, keys and gestures of the pair can call on each other, so one action can start on the keyboard and go on with the mouse." }
  ],
  next: "NEXT",
  back: "BACK",
  finish: { title: "GOT IT", command: "done" }
};
