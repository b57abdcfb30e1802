window.onboardingTexts = {
  language: "en",
  pages: [
    { title: "Meet the dial",
      text: "Turn the dial to adjust, press it to switch what it adjusts, and give the keys around it the tasks you choose." },
    { title: "Made for your applications",
      text: "With a plug-in, the dial takes on the controls of an application. Next, this window looks for the applications on this computer it has plug-ins for." }
  ],
  next: "NEXT",
  back: "BACK",
  finish: { title: "CONTINUE", command: "done" },
  dismiss: { title: "SKIP", command: "close" }
};
