window.onboardingTexts = {
  language: "en",
  pages: [
    { title: "Travex is not available",
      text: "Travex is not available with this mouse on this computer. It needs the mouse paired with each computer through its receiver or Bluetooth, and the computers on the same network." }
  ],
  next: "NEXT",
  back: "BACK",
  finish: { title: "OK", command: "close" }
};
