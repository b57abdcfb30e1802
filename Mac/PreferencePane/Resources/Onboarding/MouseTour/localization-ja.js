window.onboardingTexts = {
  language: "ja",
  pages: [
    { title: "マウスを思いどおりに",
      text: "マウスの画像でボタンをクリックし、リストから割り当てる操作を選びます。" },
    { title: "ポイントとスクロール",
      text: "「ポイント＆スクロール」タブで、ポインターの速度、ホイールのスクロール速度とスクロールの方向を設定します。" },
    { title: "アプリケーションごとの設定",
      text: "ボタンはアプリケーションごとに必要な操作を行えます。次に、このウィンドウは設定のあるアプリケーションをこのコンピューターで探します。" }
  ],
  next: "次へ",
  back: "戻る",
  finish: { title: "続ける", command: "done" },
  dismiss: { title: "スキップ", command: "close" }
};
