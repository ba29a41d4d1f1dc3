object AlignForm: TAlignForm
  Left = 0
  Top = 0
  Caption = 'AlignForm'
  ClientHeight = 300
  ClientWidth = 400
  Color = clBtnFace
  Font.Height = -12
  Font.Name = 'DejaVu Sans'
  object Bottom1: TPanel
    Left = 0
    Top = 270
    Width = 400
    Height = 30
    Align = alBottom
  end
  object Top2: TPanel
    Left = 0
    Top = 40
    Width = 400
    Height = 25
    Align = alTop
  end
  object Top1: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 40
    Align = alTop
  end
  object Left1: TPanel
    Left = 0
    Top = 65
    Width = 50
    Height = 205
    Align = alLeft
  end
  object Right1: TPanel
    Left = 340
    Top = 65
    Width = 60
    Height = 205
    Align = alRight
  end
  object Hidden1: TPanel
    Left = 100
    Top = 100
    Width = 70
    Height = 70
    Align = alLeft
    Visible = False
  end
  object Client1: TPanel
    Left = 50
    Top = 65
    Width = 290
    Height = 205
    Align = alClient
  end
end
